#pragma once

#include <string_view>

namespace tessera {

// Reads a number text the way pages' numbers are read (C's atoi and atof): leading
// white space, an optional sign, then digits (with a fraction and an exponent for
// doubleValue); whatever follows is ignored, and a text without digits, or an empty
// text, is 0. Integers beyond the range of int stop at its ends.
int intValue(std::string_view text);
double doubleValue(std::string_view text);

}  // namespace tessera
