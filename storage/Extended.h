#pragma once
// The 10-byte extended-precision float (80-bit x87 format, little-endian): a 64-bit
// significand with an explicit integer bit, then 15 bits of exponent (bias 16383) and the
// sign bit. Data files carry doubles in this format.
#include <cstdint>

namespace pb {

inline constexpr int kExtendedSize = 10;

// Exact: every double, denormals, infinities and NaN payloads included, has an extended
// form.
void DoubleToExtended(double value, std::uint8_t out[kExtendedSize]);

// Rounds to the nearest double (ties to even): values beyond the double range become
// infinities, values below it denormals or signed zeros. NaNs keep their sign and the top
// 52 payload bits and come back quiet when no payload bit survives. Encodings the x87 would
// reject (an unnormal: exponent set but integer bit clear) are read by their plain value,
// significand x 2^(exponent - 16383 - 63).
double ExtendedToDouble(const std::uint8_t in[kExtendedSize]);

}  // namespace pb
