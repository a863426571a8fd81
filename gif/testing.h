// Test-only hooks of the GIF decoder.
#ifndef KELVO_GIF_TESTING_H
#define KELVO_GIF_TESTING_H

// The LZW tables keep what earlier images left in them; the fuzz harness and
// the tests clear them so that every run depends on its input alone.
void ClearDecoderTables(void);

#endif
