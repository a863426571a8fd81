// The LZW decoder of an image's raster data in its plain stack-based form, kept as the
// reference that the program's own decoder is compared with: codes assembled
// bit by bit with every data byte taken through GetByte, each string unwound
// onto the stack and popped pel by pel into the line buffer. It has its own
// tables and state, so that the two decoders can run the same files side by
// side in one process; everything else (the input buffer, the line buffer,
// the band, the reports) is the program's.
#pragma once

#include "platform.h"

namespace kelvo::test {

// Decodes the image whose code-size byte comes next, as DecodeImage does.
USHORT ReferenceDecodeImage(HWND hWnd);

// Zeroes the reference's tables, as ClearDecoderTables does the program's.
void ClearReferenceTables(void);

}  // namespace kelvo::test
