/*
 * Writes to a stream through a buffer and encodes values with a tag byte followed by a payload.
 * Small writes collect in the buffer; FlushBuffer and WriteSlow pass the data to the stream.
 * WriteVariantAt picks the narrowest integer tag, the short or long string form, and nested lists.
 * Any length above the int32 maximum, a list nested too deeply, or a value that cannot be
 * converted to text throws EWriteError.
 */
#include "storage/Writer.h"

#include <algorithm>
#include <limits>

#include "common/Errors.h"
#include "storage/Extended.h"
#include "storage/Filer.h"

namespace pb {

namespace {

// Lengths are written as 32-bit signed integers, so no larger length fits.
constexpr std::size_t kMaxLength = std::numeric_limits<std::int32_t>::max();

}  // namespace

TWriter::TWriter(TStream& stream, std::size_t bufferSize)
    : stream_(stream), buffer_(std::max<std::size_t>(bufferSize, 16)) {}

void TWriter::FlushBuffer() {
    std::size_t count = used_;
    // used_ is reset before the stream write, so the buffer counts as empty even if that write
    // throws.
    used_ = 0;
    stream_.WriteBuffer(buffer_.data(), count);
}

void TWriter::WriteSlow(const void* data, std::size_t count) {
    FlushBuffer();
    // After the flush, a block at least as large as the buffer goes straight to the stream (64
    // bytes with a 16-byte buffer); a smaller block starts the now empty buffer.
    if (count >= buffer_.size()) {
        stream_.WriteBuffer(data, count);
        return;
    }
    std::memcpy(buffer_.data(), data, count);
    used_ = count;
}

void TWriter::WriteString(std::string_view text) {
    if (text.size() > kMaxLength)
        throw EWriteError();
    // Writes a 4-byte length prefix followed by the bytes, with no terminator.
    WriteInteger(static_cast<std::int32_t>(text.size()));
    WriteRaw(text.data(), text.size());
}

void TWriter::WriteVariant(const TValue& value) {
    WriteVariantAt(value, 0);
}

void TWriter::WriteTaggedInteger(std::int64_t value) {
    // Examples: 100 is written as an int8 tag plus 1 byte, 200 as an int16 tag plus 2 bytes, and
    // 40000 as an int32 tag plus 4 bytes.
    if (value >= -128 && value <= 127) {
        WriteByte(vtInt8);
        WriteByte(static_cast<std::uint8_t>(static_cast<std::int8_t>(value)));
    } else if (value >= -32768 && value <= 32767) {
        auto v = static_cast<std::int16_t>(value);
        WriteByte(vtInt16);
        // Copies the two bytes in the order they lie in memory.
        WriteRaw(&v, 2);
    } else {
        WriteByte(vtInt32);
        WriteInteger(static_cast<std::int32_t>(value));
    }
}

void TWriter::WriteText(const std::string& text) {
    // A 255-character text gets a short tag plus a 1-byte length; a 256-character text gets a long
    // tag plus a 4-byte length.
    if (text.size() <= 255) {
        WriteByte(vtShortString);
        WriteByte(static_cast<std::uint8_t>(text.size()));
        WriteRaw(text.data(), text.size());
    } else {
        if (text.size() > kMaxLength)
            throw EWriteError();
        WriteByte(vtLongString);
        WriteString(text);
    }
}

void TWriter::WriteVariantAt(const TValue& value, int depth) {
    const auto& raw = value.Raw();
    switch (value.Kind()) {
        case vkNull:
            WriteByte(vtNull);
            return;
        case vkEmpty:
            WriteByte(vtEmpty);
            return;
        case vkShortInt:
            return WriteTaggedInteger(std::get<std::int8_t>(raw));
        case vkSmallInt:
            return WriteTaggedInteger(std::get<std::int16_t>(raw));
        case vkInteger:
            return WriteTaggedInteger(std::get<std::int32_t>(raw));
        case vkByte:
            return WriteTaggedInteger(std::get<std::uint8_t>(raw));
        case vkSingle: {
            float v = std::get<float>(raw);
            WriteByte(vtSingle);
            WriteRaw(&v, 4);
            return;
        }
        case vkDouble: {
            std::uint8_t bytes[kExtendedSize];
            // The double becomes kExtendedSize bytes in extended format before being written.
            DoubleToExtended(std::get<double>(raw), bytes);
            WriteByte(vtExtended);
            WriteRaw(bytes, kExtendedSize);
            return;
        }
        case vkCurrency: {
            // Currency is written as its 64-bit scaled integer.
            std::int64_t v = std::get<TCurrency>(raw).scaled;
            WriteByte(vtCurrency);
            WriteRaw(&v, 8);
            return;
        }
        case vkDate:
            WriteByte(vtDate);
            WriteDateTime(std::get<TDateValue>(raw).days);
            return;
        case vkString:
            return WriteText(std::get<std::string>(raw));
        case vkWideString: {
            const auto& text = std::get<std::u16string>(raw);
            if (text.size() > kMaxLength)
                throw EWriteError();
            WriteByte(vtWideString);
            WriteInteger(static_cast<std::int32_t>(text.size()));
            // The length counts UTF-16 units, and each unit takes two bytes.
            WriteRaw(text.data(), 2 * text.size());
            return;
        }
        case vkBoolean:
            WriteByte(std::get<bool>(raw) ? vtTrue : vtFalse);
            return;
        case vkList: {
            // The top-level list has depth 0 and each nested list adds one, so a list at
            // kMaxVariantListDepth is refused.
            if (depth >= kMaxVariantListDepth)
                throw EWriteError();
            const auto& items = std::get<TValueList>(raw);
            if (items.size() > kMaxLength)
                throw EWriteError();
            WriteByte(vtList);
            // The count uses the tagged integer form, so a list of up to 127 items costs two bytes
            // for its count.
            WriteTaggedInteger(static_cast<std::int64_t>(items.size()));
            for (const TValue& item : items)
                WriteVariantAt(item, depth + 1);
            return;
        }
        default: {
            // The unsigned 16- and 32-bit and the 64-bit integers have no tag of their own
            // and travel as their text.
            std::string text;
            try {
                text = value.AsString();
            } catch (const EConvertError&) {
                // A value that cannot become text is reported as a write error.
                throw EWriteError();
            }
            return WriteText(text);
        }
    }
}

}  // namespace pb
