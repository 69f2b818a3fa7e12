// The quality file "ForLumask.txt": a decimal number as the runtime's "%d"
// reads it (blanks skipped, optional sign, digits up to the first other
// byte; a NUL or a line break after the digits is fine).
#pragma once

#include <cstddef>

// True with *quality set when the text starts with a number; false when it
// does not (the quality is then left as it was).
bool QualityTextRead(const char* bytes, std::size_t size, int* quality);

// The quality the encoder uses: 0 … 100, where 0 counts as 1 (the smallest
// quality the usual scaling of the tables has).
int QualityForEncoder(int quality);
