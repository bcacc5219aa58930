// The 10-byte extended float that data files use for doubles.
#include "storage/Extended.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace pb {
namespace {

using Bytes = std::array<std::uint8_t, kExtendedSize>;

// Encode writes through DoubleToExtended into a zero-initialised array of kExtendedSize bytes, so
// a byte the converter leaves unwritten shows up as zero in the comparison.
Bytes Encode(double value) {
    Bytes out{};
    DoubleToExtended(value, out.data());
    return out;
}

// Make builds an encoding by hand: the significand goes little-endian into bytes 0 to 7 and the
// sign-and-exponent word little-endian into bytes 8 and 9. This lets the tests use encodings the
// converter never writes, such as unnormals and extended denormals.
Bytes Make(std::uint64_t significand, std::uint16_t signExponent) {
    Bytes out{};
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    out[8] = static_cast<std::uint8_t>(signExponent);
    out[9] = static_cast<std::uint8_t>(signExponent >> 8);
    return out;
}

// Doubles are compared by bit pattern so that negative zero differs from zero and a NaN can equal
// itself, neither of which operator== gives.
std::uint64_t Bits(double d) {
    return std::bit_cast<std::uint64_t>(d);
}

// Every double has an exact extended form; these are the boundaries of each class.
struct ExactCase {
    const char* name;
    double value;
    Bytes bytes;
};

// Each case is checked in both directions: the double must encode to exactly these bytes, and the
// bytes must decode to the same bit pattern.
const ExactCase kExactCases[] = {
    {"zero", 0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
    {"negative zero", -0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
    {"one", 1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
    {"negative", -2.5, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
    {"inexact decimal", 0.1, {0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
    {"date-time", 45000.5, {0, 0, 0, 0, 0, 0x80, 0xC8, 0xAF, 0x0E, 0x40}},
    {"largest double", DBL_MAX, {0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43}},
    {"smallest normal", DBL_MIN, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x3C}},
    {"smallest denormal",
     std::numeric_limits<double>::denorm_min(),
     {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}},
    {"largest denormal",
     DBL_MIN - std::numeric_limits<double>::denorm_min(),
     {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x3C}},
    {"infinity", INFINITY, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    {"negative infinity", -INFINITY, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
};

TEST(ExtendedTest, DoublesConvertExactlyBothWays) {
    for (const auto& c : kExactCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(c.value), c.bytes);
        EXPECT_EQ(Bits(ExtendedToDouble(c.bytes.data())), Bits(c.value));
    }
}

// The patterns cover both signs, a quiet NaN, one whose quiet bit is clear and only the lowest
// payload bit is set, and a mixed payload. Each must come back bit for bit.
TEST(ExtendedTest, NanKeepsSignAndPayload) {
    const std::uint64_t nans[] = {0x7FF8000000000000ULL, 0xFFF8000000000000ULL,
                                  0x7FF0000000000001ULL, 0x7FFABCDEF0123456ULL};
    for (std::uint64_t bits : nans) {
        SCOPED_TRACE(bits);
        Bytes bytes = Encode(std::bit_cast<double>(bits));
        // Only the low seven bits of the top byte are checked, because bit 7 is the sign and
        // differs between the cases. Those seven bits are the high part of the exponent, which is
        // all ones for any NaN.
        EXPECT_EQ(bytes[9] & 0x7F, 0x7F);
        EXPECT_EQ(Bits(ExtendedToDouble(bytes.data())), bits);
    }
    // A payload below a double's reach still reads as a NaN, not as infinity.
    double low = ExtendedToDouble(Make(0x8000000000000001ULL, 0x7FFF).data());
    EXPECT_TRUE(std::isnan(low));
}

// Extended values that a double cannot hold exactly: round to nearest, ties to even.
struct RoundingCase {
    const char* name;
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::uint64_t expectedBits;
};

// With exponent 0x3FFF the values lie in [1, 2), so a double keeps the top 53 significand bits and
// the low 11 bits decide the rounding; 0x400 is exactly half a unit. In 0x...400 the last kept bit
// is even, so the tie stays at 1.0; in 0x...C00 it is odd, so the value rounds up to
// 0x3FF0000000000002.
const RoundingCase kRoundingCases[] = {
    {"tie rounds down to even", 0x8000000000000400ULL, 0x3FFF, 0x3FF0000000000000ULL},
    {"tie rounds up to even", 0x8000000000000C00ULL, 0x3FFF, 0x3FF0000000000002ULL},
    {"above the tie rounds up", 0x8000000000000401ULL, 0x3FFF, 0x3FF0000000000001ULL},
    {"carry into next power of two", 0xFFFFFFFFFFFFFC00ULL, 0x3FFF, 0x4000000000000000ULL},
    {"beyond range is infinity", 0x8000000000000000ULL, 0x43FF, 0x7FF0000000000000ULL},
    {"rounding up to infinity", 0xFFFFFFFFFFFFFC00ULL, 0x43FE, 0x7FF0000000000000ULL},
    {"negative beyond range", 0x8000000000000000ULL, 0xC3FF, 0xFFF0000000000000ULL},
    {"far below range is zero", 0x8000000000000000ULL, 0x3BCB, 0x0000000000000000ULL},
    {"half the smallest denormal ties to zero", 0x8000000000000000ULL, 0x3BCC, 0},
    {"above half the smallest denormal", 0x8000000000000001ULL, 0x3BCC, 1},
    {"denormal tie to even", 0xC000000000000000ULL, 0x3BCD, 2},
    {"denormal rounds up to smallest normal", 0xFFFFFFFFFFFFFFFFULL, 0x3C00, 0x0010000000000000ULL},
    {"extended denormal is zero", 1, 0x0000, 0},
    {"negative extended denormal is negative zero", 0x4000000000000000ULL, 0x8000,
     0x8000000000000000ULL},
    {"unnormal read by its value", 0x4000000000000000ULL, 0x3FFF, 0x3FE0000000000000ULL},
};

TEST(ExtendedTest, ExtendedOnlyValuesRoundToNearestEven) {
    for (const auto& c : kRoundingCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bits(ExtendedToDouble(Make(c.significand, c.signExponent).data())),
                  c.expectedBits);
    }
}

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// The x87 unit does the same conversion in hardware: compare on random valid encodings
// spread over every exponent that matters for a double.
TEST(ExtendedTest, MatchesHardwareOnRandomValues) {
    // A fixed seed makes any failing encoding reproducible.
    std::mt19937_64 random(20261212);
    for (int i = 0; i < 200000; ++i) {
        // Setting bit 63 gives every encoding its explicit integer bit, so these are valid normal
        // encodings rather than unnormals.
        std::uint64_t significand = random() | (1ULL << 63);
        if (i % 3 == 0)  // many ties and near-ties
            significand &= ~0x3FFULL;
        std::uint16_t exponent = static_cast<std::uint16_t>(
            i % 4 == 0 ? random() % 0x7FFF : 0x3FFF - 1100 + random() % 2200);
        if (exponent == 0)
            significand &= ~(1ULL << 63);
        std::uint16_t signExponent = exponent | ((random() & 1) ? 0x8000 : 0);
        Bytes bytes = Make(significand, signExponent);
        long double hardware = 0;
        // This relies on long double being the 80-bit x87 format, as the surrounding #if requires;
        // any padding bytes beyond kExtendedSize stay zero.
        std::memcpy(&hardware, bytes.data(), kExtendedSize);
        // The hardware cast rounds in the current rounding mode, to nearest with ties to even by
        // default, which is the rule the encoder is held to.
        double expected = static_cast<double>(hardware);
        ASSERT_EQ(Bits(ExtendedToDouble(bytes.data())), Bits(expected))
            << std::hex << significand << " " << signExponent;
    }
}

TEST(ExtendedTest, RandomDoublesRoundTripAndMatchHardware) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        double value = std::bit_cast<double>(random());
        // NaNs are skipped here because NanKeepsSignAndPayload checks them separately.
        if (std::isnan(value))
            continue;
        Bytes bytes = Encode(value);
        long double hardware = value;
        // Widening a double to long double is exact, so the encoder must match the hardware byte
        // for byte over the first kExtendedSize bytes; any padding after them is ignored.
        ASSERT_EQ(std::memcmp(bytes.data(), &hardware, kExtendedSize), 0) << value;
        ASSERT_EQ(Bits(ExtendedToDouble(bytes.data())), Bits(value));
    }
}
#endif

}  // namespace
}  // namespace pb
