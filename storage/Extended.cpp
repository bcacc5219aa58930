#include "storage/Extended.h"

#include <bit>
#include <cstring>

namespace pb {

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kIntegerBit = 1ULL << 63;
constexpr std::uint64_t kDoubleFraction = (1ULL << 52) - 1;
constexpr std::uint64_t kDoubleSign = 1ULL << 63;
constexpr std::uint64_t kDoubleInfinity = 0x7FFULL << 52;

void Store(std::uint64_t significand, unsigned signExponent, std::uint8_t out[kExtendedSize]) {
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    out[8] = static_cast<std::uint8_t>(signExponent);
    out[9] = static_cast<std::uint8_t>(signExponent >> 8);
}

// value >> shift, rounded to nearest with ties to even.
std::uint64_t ShiftRounded(std::uint64_t value, int shift) {
    if (shift <= 0)
        return value;
    if (shift > 64)
        return 0;
    if (shift == 64)
        return value > kIntegerBit ? 1 : 0;  // exactly half rounds to the even 0
    std::uint64_t quotient = value >> shift;
    std::uint64_t rest = value & ((1ULL << shift) - 1);
    std::uint64_t half = 1ULL << (shift - 1);
    if (rest > half || (rest == half && (quotient & 1)))
        ++quotient;
    return quotient;
}

double FromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

}  // namespace

void DoubleToExtended(double value, std::uint8_t out[kExtendedSize]) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    unsigned sign = (bits & kDoubleSign) ? 0x8000u : 0u;
    int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t fraction = bits & kDoubleFraction;

    if (exponent == 0x7FF) {  // infinity or NaN: the payload moves to the top bits
        Store(kIntegerBit | (fraction << 11), sign | 0x7FFFu, out);
    } else if (exponent != 0) {
        Store(kIntegerBit | (fraction << 11),
              sign | static_cast<unsigned>(exponent - kDoubleBias + kExtendedBias), out);
    } else if (fraction == 0) {
        Store(0, sign, out);
    } else {
        // A double denormal is fraction x 2^-1074; the extended range holds it normalised.
        int shift = std::countl_zero(fraction);
        Store(fraction << shift, sign | static_cast<unsigned>(kExtendedBias + 63 - 1074 - shift),
              out);
    }
}

double ExtendedToDouble(const std::uint8_t in[kExtendedSize]) {
    std::uint64_t significand = 0;
    for (int i = 0; i < 8; ++i)
        significand |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    unsigned signExponent = static_cast<unsigned>(in[8]) | (static_cast<unsigned>(in[9]) << 8);
    std::uint64_t sign = (signExponent & 0x8000u) ? kDoubleSign : 0;
    int exponent = static_cast<int>(signExponent & 0x7FFFu);

    if (exponent == 0x7FFF) {
        std::uint64_t payload = (significand & ~kIntegerBit) >> 11;
        if ((significand & ~kIntegerBit) == 0)
            return FromBits(sign | kDoubleInfinity);
        if (payload == 0)
            payload = 1ULL << 51;  // the payload lay below a double's reach: a quiet NaN
        return FromBits(sign | kDoubleInfinity | payload);
    }
    if (significand == 0)
        return FromBits(sign);

    // value = significand x 2^power; an exponent field of 0 (denormal) counts as 1.
    int power = (exponent == 0 ? 1 : exponent) - kExtendedBias - 63;
    int leading = std::countl_zero(significand);
    significand <<= leading;
    power -= leading;
    int unbiased = power + 63;  // the value lies in [2^unbiased, 2^(unbiased+1))

    if (unbiased > kDoubleBias)
        return FromBits(sign | kDoubleInfinity);
    if (unbiased >= 1 - kDoubleBias) {
        std::uint64_t mantissa = ShiftRounded(significand, 11);
        if (mantissa == (1ULL << 53)) {  // rounding carried into the next binade
            mantissa >>= 1;
            ++unbiased;
            if (unbiased > kDoubleBias)
                return FromBits(sign | kDoubleInfinity);
        }
        return FromBits(sign | (static_cast<std::uint64_t>(unbiased + kDoubleBias) << 52) |
                        (mantissa & kDoubleFraction));
    }
    // Below the normal range: the denormal's fraction counts units of 2^-1074. A carry to
    // 2^52 yields the smallest normal, which the same bit pattern expresses.
    std::uint64_t fraction = ShiftRounded(significand, 11 + (1 - kDoubleBias - unbiased));
    return FromBits(sign | fraction);
}

}  // namespace pb
