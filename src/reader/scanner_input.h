// Input of the scanner for one parse.
//
// The scanner reads from the current buffer of its buffer stack. A driver
// opens one buffer per parse and closes it afterwards, also when the parse
// ends with an exception, so that no input leaks into the next parse.
#pragma once

#include <cstdio>

namespace VESK {

// Makes a private copy of the NUL-terminated text the current input.
void scannerOpenText(const char* text);
// Makes the stream the current input, read in blocks of 16384 bytes.
void scannerOpenFile(FILE* file);
// Releases the current input buffer, if any.
void scannerCloseInput();
// Returns the scanner to the normal start condition.
void resetScannerCondition();

}  // namespace VESK
