// Test-only hooks of the GIF decoder.
#ifndef KELVO_GIF_TESTING_H
#define KELVO_GIF_TESTING_H

#include "platform.h"

// The LZW tables keep what earlier images left in them; the fuzz harness and
// the tests clear them so that every run depends on its input alone.
void ClearDecoderTables(void);

// The image decoder the block loop calls for every image: DecodeImage, or a
// test's reference decoder in its place.
typedef USHORT (*PFNDECODEIMAGE)(HWND hWnd);
extern PFNDECODEIMAGE pfnDecodeImage;

#endif
