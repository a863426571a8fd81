// Stand-ins for the band bitmap's side of the LZW decoder: every line handed
// over and every copy onto the master bitmap is recorded, so the decoder can be
// tested on raw code streams alone.
#include "tests/gif/lzw_fakes.h"

#include "kelvo.h"

HBITMAP hImageLBitmap;

std::vector<RecordedLine> g_lines;
int g_copies = 0;

void WriteALine(HWND, SHORT sLineWidth) {
    g_lines.push_back({sLineWidth, std::vector<BYTE>(pDecodeBufferSave, pDecodeBufferSave + sImageWidth)});
}

void CopyBitmapLToMaster(void) { ++g_copies; }

void CreateImageBitmapL(void) {}
