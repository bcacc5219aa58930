// The stream reader and writer: primitives, the tagged variant, and hostile input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailingStream.h"
#include "common/Errors.h"
#include "common/MemoryStream.h"
#include "storage/Filer.h"
#include "storage/Reader.h"
#include "storage/Writer.h"

namespace pb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The writer buffers its output, so FlushBuffer must run before the stream's bytes are taken;
// without it, the tail of the encoding would be missing.
Bytes WriteVariant(const TValue& value) {
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteVariant(value);
    writer.FlushBuffer();
    return stream.Bytes();
}

TValue ReadVariant(const Bytes& bytes) {
    TMemoryStream stream(bytes);
    TReader reader(stream);
    return reader.ReadVariant();
}

// A stream that is not in memory, read through a tiny buffer, so every refill path runs.
TValue ReadVariantChunked(const Bytes& bytes) {
    // A budget of INT64_MAX never fails. The stream only serves as a source that is not a
    // TMemoryStream, and the 16-byte buffer makes longer values cross refills.
    test::TFailingStream stream(INT64_MAX, bytes);
    TReader reader(stream, 16);
    return reader.ReadVariant();
}

// Joins byte pieces in order, to build an expected encoding as a tag followed by its payload.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

struct VariantCase {
    const char* name;
    TValue value;
    Bytes bytes;
    TValueKind readKind;  // what the reader produces for the tag
};

// The tag follows the value, not the C++ type: -5 as 8-bit and 7 as 16-bit both take the one-byte
// tag, while an unsigned byte of 200 exceeds 127 and needs two bytes. Unsigned 16- and 32-bit
// values and 64-bit values have no tag of their own and are written as text.
std::vector<VariantCase> VariantCases() {
    // The two strings straddle the limit of the short text form, whose length is a single byte.
    std::string s255(255, 'x'), s256(256, 'y');
    return {
        {"null", TValue::Null(), {0x00}, vkNull},
        {"empty", TValue::Empty(), {0x0D}, vkEmpty},
        {"zero", TValue(std::int32_t{0}), {0x02, 0x00}, vkShortInt},
        {"-128 fits a byte", TValue(std::int32_t{-128}), {0x02, 0x80}, vkShortInt},
        {"127 fits a byte", TValue(std::int32_t{127}), {0x02, 0x7F}, vkShortInt},
        {"128 needs two bytes", TValue(std::int32_t{128}), {0x03, 0x80, 0x00}, vkSmallInt},
        {"-32768 fits two", TValue(std::int32_t{-32768}), {0x03, 0x00, 0x80}, vkSmallInt},
        {"32768 needs four", TValue(std::int32_t{32768}), {0x04, 0x00, 0x80, 0, 0}, vkInteger},
        {"int min", TValue(std::int32_t{INT32_MIN}), {0x04, 0, 0, 0, 0x80}, vkInteger},
        {"8-bit kind", TValue(std::int8_t{-5}), {0x02, 0xFB}, vkShortInt},
        {"16-bit kind small", TValue(std::int16_t{7}), {0x02, 0x07}, vkShortInt},
        {"unsigned byte 200", TValue(std::uint8_t{200}), {0x03, 0xC8, 0x00}, vkSmallInt},
        {"single", TValue(1.5f), {0x0F, 0x00, 0x00, 0xC0, 0x3F}, vkSingle},
        {"double as extended",
         TValue(1.0),
         {0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F},
         vkDouble},
        {"currency", TValue::Currency(12345), {0x10, 0x39, 0x30, 0, 0, 0, 0, 0, 0}, vkCurrency},
        {"date-time", TValue::Date(1.5), {0x11, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, vkDate},
        {"false", TValue(false), {0x08}, vkBoolean},
        {"true", TValue(true), {0x09}, vkBoolean},
        {"short text", TValue("abc"), {0x06, 0x03, 'a', 'b', 'c'}, vkString},
        {"empty text", TValue(""), {0x06, 0x00}, vkString},
        {"255 characters still short", TValue(s255), Cat({{0x06, 0xFF}, Text(s255)}), vkString},
        {"256 characters long", TValue(s256), Cat({{0x0C, 0x00, 0x01, 0, 0}, Text(s256)}),
         vkString},
        {"wide text",
         TValue(std::u16string(u"h\u00e9")),
         {0x12, 0x02, 0, 0, 0, 'h', 0x00, 0xE9, 0x00},
         vkWideString},
        {"list",
         TValue(TValueList{TValue(std::int32_t{1}), TValue("a")}),
         {0x01, 0x02, 0x02, 0x02, 0x01, 0x06, 0x01, 'a'},
         vkList},
        {"empty list", TValue(TValueList{}), {0x01, 0x02, 0x00}, vkList},
        {"nested list",
         TValue(TValueList{TValue(TValueList{TValue::Null()})}),
         {0x01, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00},
         vkList},
        {"16-bit unsigned as text", TValue(std::uint16_t{65535}),
         Cat({{0x06, 0x05}, Text("65535")}), vkString},
        {"32-bit unsigned as text", TValue(std::uint32_t{4000000000u}),
         Cat({{0x06, 0x0A}, Text("4000000000")}), vkString},
        {"64-bit as text", TValue(std::int64_t{-9000000000LL}),
         Cat({{0x06, 0x0B}, Text("-9000000000")}), vkString},
    };
}

TEST(ReaderWriterTest, VariantTagsAndPayloadsByKind) {
    for (const auto& c : VariantCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteVariant(c.value), c.bytes);
        // Kinds without a tag of their own come back as their text.
        TValue expected = c.readKind == vkString ? TValue(c.value.AsString()) : c.value;
        // Each encoding is read both from memory in one piece and through the 16-byte buffer of a
        // non-memory stream.
        for (const TValue& back : {ReadVariant(c.bytes), ReadVariantChunked(c.bytes)}) {
            EXPECT_EQ(back.Kind(), c.readKind);
            EXPECT_TRUE(back == expected);
        }
    }
}

TEST(ReaderWriterTest, ListCountMayUseAnyIntegerTag) {
    // Count as a 16-bit integer, and after a tag the writer never uses for counts (read as
    // four bytes).
    EXPECT_EQ(ReadVariant({0x01, 0x03, 0x01, 0x00, 0x09}), TValue(TValueList{TValue(true)}));
    EXPECT_EQ(ReadVariant({0x01, 0x04, 0x01, 0, 0, 0, 0x08}), TValue(TValueList{TValue(false)}));
    EXPECT_EQ(ReadVariant({0x01, 0x0D, 0x02, 0, 0, 0, 0x08, 0x09}),
              TValue(TValueList{TValue(false), TValue(true)}));
    // A list of 300 elements needs the 16-bit count.
    Bytes big = WriteVariant(TValue(TValueList(300, TValue(true))));
    // 300 does not fit the one-byte count, so it takes the two-byte tag 0x03 and is stored
    // little-endian as 0x2C 0x01.
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 4), (Bytes{0x01, 0x03, 0x2C, 0x01}));
    EXPECT_EQ(ReadVariant(big).ListRef().size(), 300u);
}

TEST(ReaderWriterTest, InvalidTagsAreReadErrors) {
    // None of these tags occurs in VariantCases. The trailing zeros supply enough payload that the
    // failure must come from the tag itself, not from running out of bytes.
    for (std::uint8_t tag : {7, 10, 11, 14, 19, 20, 100, 255}) {
        SCOPED_TRACE(int(tag));
        EXPECT_THROW(ReadVariant({tag, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), EReadError);
        // Also as a list element.
        EXPECT_THROW(ReadVariant({0x01, 0x02, 0x01, tag, 0, 0, 0, 0}), EReadError);
    }
}

TEST(ReaderWriterTest, EveryTruncatedVariantIsAReadError) {
    for (const auto& c : VariantCases()) {
        // Every proper prefix, including the empty one, must fail, so no variant may be accepted
        // from partial bytes; the full encoding is excluded because cut stays below its size.
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
            Bytes prefix(c.bytes.begin(), c.bytes.begin() + cut);
            EXPECT_THROW(ReadVariant(prefix), EReadError);
            EXPECT_THROW(ReadVariantChunked(prefix), EReadError);
        }
    }
}

// Lengths and counts are checked against the bytes present before anything is allocated:
// each of these claims close to 2 GB (or 4 GB of wide text) in a few bytes.
TEST(ReaderWriterTest, HugeOrNegativeLengthsFailWithoutAllocating) {
    // The last case has no huge length: it claims five bytes of short text but supplies two.
    const Bytes cases[] = {
        {0x0C, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},         // long text of 2^31-1 bytes
        {0x0C, 0xFF, 0xFF, 0xFF, 0xFF},              // negative text length
        {0x12, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},      // wide text of 2^31-1 units
        {0x12, 0x00, 0x00, 0x00, 0x80},              // negative wide length
        {0x01, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x00},  // list of 2^31-1 elements
        {0x01, 0x02, 0xFF, 0x00},                    // negative count
        {0x06, 0x05, 'a', 'b'},                      // short text running past the end
    };
    for (const Bytes& bytes : cases) {
        EXPECT_THROW(ReadVariant(bytes), EReadError);
        EXPECT_THROW(ReadVariantChunked(bytes), EReadError);
    }
    // ReadString takes a four-byte length with no tag in front, so here it claims 2^31-1 bytes
    // followed by a single one.
    TMemoryStream stream(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'x'});
    TReader reader(stream);
    EXPECT_THROW(reader.ReadString(), EReadError);
}

// Wraps 42 in depth one-element lists, so depth counts list levels above the integer.
TValue Nested(int depth) {
    TValue value = TValue(std::int32_t{42});
    for (int i = 0; i < depth; ++i)
        value = TValue(TValueList{value});
    return value;
}

TEST(ReaderWriterTest, ListNestingIsBoundedBothWays) {
    // Exactly kMaxVariantListDepth levels round-trip; one more level is refused by the writer with
    // EWriteError.
    Bytes deepest = WriteVariant(Nested(kMaxVariantListDepth));
    EXPECT_TRUE(ReadVariant(deepest) == Nested(kMaxVariantListDepth));

    TMemoryStream sink;
    TWriter writer(sink);
    EXPECT_THROW(writer.WriteVariant(Nested(kMaxVariantListDepth + 1)), EWriteError);

    Bytes tooDeep;
    // The loop writes kMaxVariantListDepth + 1 one-element list headers, then a one-byte integer
    // 0x2A, which puts the integer one level past the limit.
    for (int i = 0; i <= kMaxVariantListDepth; ++i)
        tooDeep.insert(tooDeep.end(), {0x01, 0x02, 0x01});
    tooDeep.insert(tooDeep.end(), {0x02, 0x2A});
    EXPECT_THROW(ReadVariant(tooDeep), EReadError);

    // A crafted stream nesting a million lists must not exhaust the stack.
    Bytes hostile;
    // Three million bytes of list headers with no innermost value; the reader must refuse them at
    // the depth limit, long before it reaches the end.
    for (int i = 0; i < 1000000; ++i)
        hostile.insert(hostile.end(), {0x01, 0x02, 0x01});
    EXPECT_THROW(ReadVariant(hostile), EReadError);
}

TEST(ReaderWriterTest, PrimitivesAndStreamPosition) {
    TMemoryStream stream;
    // The leading byte makes the reader start at the stream's current position rather than at
    // zero.
    stream.Write("#", 1);  // values start at the stream's position
    TWriter writer(stream);
    writer.WriteInteger(-2);
    writer.WriteString("DataController1");
    writer.WriteString("");
    writer.WriteDateTime(45000.25);
    writer.FlushBuffer();
    // The sizes are 1 for '#', 4 for -2, 4 + 15 for "DataController1", 4 for the empty string's
    // length and 8 for the date-time, 36 bytes in all.
    EXPECT_EQ(stream.Size(), 1 + 4 + 19 + 4 + 8);
    // -2 is stored little-endian as FE FF FF FF, followed by the length 15 as 0F 00 00 00.
    EXPECT_EQ(Bytes(stream.Bytes().begin() + 1, stream.Bytes().begin() + 9),
              (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x0F, 0x00, 0x00, 0x00}));

    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace);
        test::TFailingStream other(INT64_MAX, stream.Bytes());
        TStream& source = inPlace ? static_cast<TStream&>(stream) : other;
        // Both sources start just after the '#'.
        source.SetPosition(1);
        {
            TReader reader(source, 16);
            EXPECT_EQ(reader.ReadInteger(), -2);
            EXPECT_EQ(reader.ReadString(), "DataController1");
            EXPECT_EQ(reader.ReadString(), "");
            // Remaining counts from the parse point to the end of the stream, not from the end of
            // the read-ahead buffer: 36 - 28 leaves the 8 date-time bytes.
            EXPECT_EQ(reader.Remaining(), 8);
        }
        // The reader read ahead but gives back what it did not use.
        EXPECT_EQ(source.Position(), 1 + 4 + 19 + 4);
        // A fresh reader, created after the first one has returned its unused bytes, reads the
        // date-time; then nothing is left, so ReadByte must fail.
        TReader reader(source);
        EXPECT_EQ(reader.ReadDateTime(), 45000.25);
        EXPECT_THROW(reader.ReadByte(), EReadError);
    }
}

TEST(ReaderWriterTest, LongTextsThroughASmallBuffer) {
    std::string text(100000, 'q');
    // One differing character in the middle catches a chunk copied to the wrong place while the
    // text passes through the 64-byte buffers.
    text[54321] = 'z';
    TMemoryStream stream;
    TWriter writer(stream, 64);
    writer.WriteVariant(TValue(text));
    writer.WriteString(text);
    writer.WriteInteger(7);
    writer.FlushBuffer();
    test::TFailingStream source(INT64_MAX, stream.Bytes());
    TReader reader(source, 64);
    EXPECT_TRUE(reader.ReadVariant() == TValue(text));
    EXPECT_EQ(reader.ReadString(), text);
    EXPECT_EQ(reader.ReadInteger(), 7);
}

TEST(ReaderWriterTest, AFailingStreamIsAWriteError) {
    // 100 strings of 4 + 9 bytes make 1300 bytes, so each budget fails: at the first flush,
    // partway through it, or a few flushes later.
    for (std::int64_t budget : {0, 3, 100}) {
        test::TFailingStream stream(budget);
        TWriter writer(stream, 16);
        EXPECT_THROW(
            {
                for (int i = 0; i < 100; ++i)
                    writer.WriteString("some text");
                writer.FlushBuffer();
            },
            EWriteError);
    }
}

TEST(ReaderWriterTest, AStreamFailingMidReadIsAReadError) {
    Bytes bytes = WriteVariant(TValue(std::string(1000, 'k')));
    // The text is longer than 255 characters, so it takes the long form of 1 + 4 + 1000 bytes. The
    // budgets stop the read at the tag, inside the length, at the start of the text and one byte
    // before its end.
    for (std::int64_t budget : {0, 1, 5, 500, 999}) {
        test::TFailingStream stream(budget, bytes);
        TReader reader(stream, 64);
        EXPECT_THROW(reader.ReadVariant(), EReadError);
    }
}

}  // namespace
}  // namespace pb
