#pragma once
// What the stream reader and writer (TReader, TWriter) share: the tags of the tagged
// variant encoding and the limits the reader enforces.
#include <cstdint>

namespace pb {

enum TVariantTag : std::uint8_t {
    vtNull = 0,
    vtList = 1,  // count as a tagged integer, then that many tagged variants
    vtInt8 = 2,
    vtInt16 = 3,
    vtInt32 = 4,
    vtExtended = 5,     // 10-byte x87 extended float, read back as a double
    vtShortString = 6,  // 1-byte length, then the bytes
    vtFalse = 8,
    vtTrue = 9,
    vtLongString = 12,  // 32-bit signed length, then the bytes
    vtEmpty = 13,
    vtSingle = 15,
    vtCurrency = 16,    // 64-bit amount x 10000
    vtDate = 17,        // 8-byte double
    vtWideString = 18,  // 32-bit signed length in 16-bit units, then UTF-16LE
};

// Lists may hold lists; a crafted file could nest them deep enough to exhaust the stack of
// a recursive reader, so nesting beyond this depth is refused in both directions (the
// writer never produces what the reader would refuse).
inline constexpr int kMaxVariantListDepth = 32;

// The reader's bounds on what a file may make it build. A count the bytes could satisfy can
// still cost far more memory than it took on disk (an empty row is one byte on disk and an
// event in memory), so counts are held to these as well as to the bytes present.
//
// Rows of one data file: each becomes an event.
inline constexpr std::int32_t kMaxDataFileRows = 4'000'000;
// Elements of all the lists inside one variant together (a stored resource list holds a
// handful).
inline constexpr std::int32_t kMaxVariantListElements = 65'536;

}  // namespace pb
