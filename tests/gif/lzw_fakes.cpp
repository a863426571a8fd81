// Stand-ins for the band bitmap's side of the LZW decoder: every line handed
// over and every copy onto the master bitmap is recorded, so the decoder can be
// tested on raw code streams alone.
#include "tests/gif/lzw_fakes.h"

#include "kelvo.h"

namespace kelvo::test {

std::vector<RecordedLine> g_lines;
int g_copies = 0;

}  // namespace kelvo::test

// The program's own names, in place of the band bitmap's code.
HBITMAP hImageLBitmap;

void WriteALine(HWND, SHORT sLineWidth) {
    kelvo::test::g_lines.push_back({sLineWidth, std::vector<BYTE>(pDecodeBufferSave, pDecodeBufferSave + sImageWidth)});
}

void CopyBitmapLToMaster(void) { ++kelvo::test::g_copies; }

void CreateImageBitmapL(void) {}
