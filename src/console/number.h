// The conversions between numbers and text that the console and the file reader share.
#pragma once

#include <string>
#include <string_view>

namespace console {

// Reads the longest beginning of `text` that is a number: an optional sign, digits with at most
// one point, an optional exponent (E or D, either case, an optional sign, at least one digit),
// or an ampersand form (&H hexadecimal, &B binary, &O, &Q or a bare & octal; 16 bits, signed).
// Never fails: no digits, more than 18 mantissa digits, an exponent letter without digits, an
// exponent above 324, a power of ten outside -306..306, or an & value wider than 16 bits all
// give 0. No blanks are skipped. The value is rounded once, from its decimal digits to the
// nearest single-precision number; one beyond the single-precision range is an infinity.
float ParseNumber(std::string_view text);

// The decimal text of `x`: a sign position (a space, or "-") and the digits; an integral
// value of up to 16 digits with no point, otherwise up to 16 significant digits of the exact
// single-precision value with no trailing zeros and no zero before the point.
std::string NumberToText(float x);

}  // namespace console
