// kelvo-decode for many files: kelvo-decode [OPTIONS] INPUT... --out DIR.
#pragma once

namespace kelvo::collection {

// The whole command: options, the walk, the workers, the report and the
// summary. Returns the process's exit status.
int RunBatch(int argc, char** argv);

}  // namespace kelvo::collection
