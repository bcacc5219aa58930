/*
 * Implements TReader over either an in-memory view of the stream or a refillable read-ahead
 * buffer. In both cases cur_ and end_ bound the bytes ready to parse and streamLeft_ counts what
 * is still in the stream, so Remaining and Position work the same way. Tagged variants are parsed
 * recursively, with a depth limit and one element budget shared by all nested lists.
 * FixupPosition, also run by the destructor, hands the consumed position back to the stream.
 */
#include "storage/Reader.h"

#include <algorithm>
#include <bit>

#include "common/Errors.h"
#include "storage/Extended.h"
#include "storage/Filer.h"

namespace pb {

static_assert(std::endian::native == std::endian::little,
              "the data file is little-endian and read by plain copies");

TReader::TReader(TStream& stream, std::size_t bufferSize) : stream_(stream) {
    std::int64_t position = stream.Position();
    std::int64_t size = stream.Size();
    // A position past the end leaves nothing to read instead of a negative count; streamEnd_ then
    // equals the position.
    std::int64_t left = size > position ? size - position : 0;
    streamEnd_ = position + left;
    if (const std::uint8_t* memory = stream.Memory()) {
        memoryBase_ = memory;
        cur_ = memory + position;
        end_ = cur_ + left;
    } else {
        // At least 16 bytes, so the largest fixed-size read (a 10-byte extended) always fits and
        // Refill never refuses it for size.
        buffer_.resize(std::max<std::size_t>(bufferSize, 16));
        cur_ = end_ = buffer_.data();
        streamLeft_ = left;
    }
}

TReader::~TReader() {
    try {
        FixupPosition();
    } catch (...) {
        // A stream that cannot seek back keeps its position; nothing is lost by that.
    }
}

void TReader::FixupPosition() {
    if (memoryBase_) {
        stream_.Seek(cur_ - memoryBase_, soBeginning);
    } else if (cur_ != end_) {
        // Seeking back by the unread buffered bytes and returning them to streamLeft_ keeps
        // Remaining, and with it Position, unchanged.
        stream_.Seek(-(end_ - cur_), soCurrent);
        streamLeft_ += end_ - cur_;
        cur_ = end_ = buffer_.data();
    }
}

void TReader::CheckRemaining(std::int64_t count) const {
    if (count < 0 || count > Remaining())
        throw EReadError();
}

void TReader::Refill(std::size_t count) {
    std::size_t have = static_cast<std::size_t>(end_ - cur_);
    // An in-memory stream already exposes every remaining byte, and a request larger than the
    // buffer could never be met by refilling.
    if (memoryBase_ || count > buffer_.size())
        throw EReadError();
    std::memmove(buffer_.data(), cur_, have);
    cur_ = buffer_.data();
    end_ = cur_ + have;
    while (have < count) {
        // Asks for no more than the stream still holds; once streamLeft_ is zero, want is zero and
        // the shortfall ends in EReadError instead of looping. Example: buffer of 16, 3 bytes
        // kept, 8 needed, 100 left: want is 13.
        std::size_t want = std::min<std::int64_t>(buffer_.size() - have, streamLeft_);
        std::size_t got = want ? stream_.Read(buffer_.data() + have, want) : 0;
        if (got == 0)
            throw EReadError();
        have += got;
        streamLeft_ -= static_cast<std::int64_t>(got);
        end_ = cur_ + have;
    }
}

void TReader::Read(void* buffer, std::size_t count) {
    CheckRemaining(static_cast<std::int64_t>(count));
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t buffered = std::min<std::size_t>(count, end_ - cur_);
    if (buffered)
        std::memcpy(out, cur_, buffered);
    cur_ += buffered;
    if (buffered == count)
        return;
    // Larger than what is buffered: straight from the stream.
    std::size_t rest = count - buffered;
    // Reaching here means the buffer is drained. A small rest goes through the buffer to keep
    // reading ahead; a large one is read directly and subtracted from streamLeft_. An in-memory
    // reader never gets here, since CheckRemaining limited count to its view.
    if (rest < buffer_.size() / 2) {
        Need(rest);
        std::memcpy(out + buffered, cur_, rest);
        cur_ += rest;
    } else {
        stream_.ReadBuffer(out + buffered, rest);
        streamLeft_ -= static_cast<std::int64_t>(rest);
    }
}

void TReader::ReadString(std::string& out) {
    std::int32_t length = ReadInteger();
    // Rejects a negative length, or one beyond the stream, before anything is allocated.
    CheckRemaining(length);
    if (static_cast<std::size_t>(end_ - cur_) >= static_cast<std::size_t>(length)) {
        out.assign(reinterpret_cast<const char*>(cur_), static_cast<std::size_t>(length));
        cur_ += length;
        return;
    }
    out.resize(static_cast<std::size_t>(length));
    Read(out.data(), out.size());
}

std::string TReader::ReadString() {
    std::string text;
    ReadString(text);
    return text;
}

TValue TReader::ReadVariant() {
    // Each top-level variant starts with a fresh element budget and an empty scratch stack.
    listElements_.clear();
    elementsLeft_ = kMaxVariantListElements;
    return ReadVariantAt(0);
}

TValue TReader::ReadList(int depth) {
    if (depth >= kMaxVariantListDepth)
        throw EReadError();
    const std::int32_t count = ReadListCount();
    // The budget is shared by every list in the variant: an outer list of 2 whose first element is
    // a list of 3 leaves 65531.
    if (count > elementsLeft_)
        throw EReadError();
    elementsLeft_ -= count;
    const std::size_t first = listElements_.size();
    for (std::int32_t i = 0; i < count; ++i) {
        TValue item = ReadVariantAt(depth + 1);
        listElements_.push_back(std::move(item));
    }
    TValueList items(std::make_move_iterator(listElements_.begin() + first),
                     std::make_move_iterator(listElements_.end()));
    // Truncating back to first pops only this list's elements, leaving those of the enclosing
    // lists still being read.
    listElements_.resize(first);
    return TValue(std::move(items));
}

std::int32_t TReader::ReadListCount() {
    std::int32_t count;
    switch (ReadByte()) {
        case vtInt8:
            count = static_cast<std::int8_t>(ReadByte());
            break;
        case vtInt16: {
            Need(2);
            count = LoadLE<std::int16_t>(cur_);
            cur_ += 2;
            break;
        }
        default:
            // Any other tag byte is taken as a 4-byte count.
            count = ReadInteger();
            break;
    }
    // Every element takes at least its tag byte.
    CheckRemaining(count);
    return count;
}

TValue TReader::ReadVariantAt(int depth) {
    std::uint8_t tag = ReadByte();
    switch (tag) {
        case vtNull:
            return TValue::Null();
        case vtList:
            return ReadList(depth);
        case vtInt8:
            return TValue(static_cast<std::int8_t>(ReadByte()));
        case vtInt16: {
            Need(2);
            auto v = LoadLE<std::int16_t>(cur_);
            cur_ += 2;
            return TValue(v);
        }
        case vtInt32:
            return TValue(ReadInteger());
        case vtExtended: {
            Need(kExtendedSize);
            double v = ExtendedToDouble(cur_);
            cur_ += kExtendedSize;
            return TValue(v);
        }
        case vtShortString: {
            std::uint8_t length = ReadByte();
            CheckRemaining(length);
            std::string text(length, '\0');
            Read(text.data(), text.size());
            return TValue(std::move(text));
        }
        case vtFalse:
            return TValue(false);
        case vtTrue:
            return TValue(true);
        case vtLongString:
            return TValue(ReadString());
        case vtEmpty:
            return TValue::Empty();
        case vtSingle: {
            Need(4);
            auto v = LoadLE<float>(cur_);
            cur_ += 4;
            return TValue(v);
        }
        case vtCurrency: {
            Need(8);
            auto v = LoadLE<std::int64_t>(cur_);
            cur_ += 8;
            return TValue::Currency(v);
        }
        case vtDate:
            return TValue::Date(ReadDateTime());
        case vtWideString: {
            std::int32_t length = ReadInteger();
            if (length < 0)
                throw EReadError();
            CheckRemaining(2 * static_cast<std::int64_t>(length));
            std::u16string text(static_cast<std::size_t>(length), u'\0');
            // Read fills 2 bytes per unit in native order, which the static_assert above makes
            // little-endian, like the file.
            Read(text.data(), 2 * text.size());
            return TValue(std::move(text));
        }
        default:
            throw EReadError();
    }
}

}  // namespace pb
