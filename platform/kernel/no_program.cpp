// The module of an executable that runs the platform without the program (the
// platform's own tests, the tools, the benchmarks): no resources and no
// exports. The build links it into every executable that does not link the
// program's module table (resources/module.cpp).
#include "platform/resource.h"

extern "C" const MODULEDEF ProgramModule = {"", 0, nullptr, 0, nullptr};
