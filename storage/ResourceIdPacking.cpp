/*
 * Converts an event's ResourceID between a list and the 8-bit string it is stored as: an 8-byte
 * header of marker and total length, then the list as a tagged variant.
 */
#include "storage/ResourceIdPacking.h"

#include <cstring>

#include "common/Errors.h"
#include "common/MemoryStream.h"
#include "storage/Reader.h"
#include "storage/Writer.h"

namespace pb {

TValue PackResourceID(const TValue& value) {
    if (!value.IsList())
        return value;
    const TValueList& list = value.ListRef();
    // A one-element list is stored as its element, and the recursion unwraps nested one-element
    // lists as well.
    if (list.size() == 1)
        return PackResourceID(list.front());
    TMemoryStream stream;
    {
        TWriter writer(stream);
        writer.WriteInteger(kPackedResourceMarker);
        writer.WriteInteger(0);  // total length, patched below
        writer.WriteVariant(value);
        // The flush puts every byte into the stream before TakeBytes; the length field at offset 4
        // then holds the whole string's size, header included.
        writer.FlushBuffer();
    }
    std::vector<std::uint8_t> bytes = stream.TakeBytes();
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        throw EWriteError();
    std::int32_t length = static_cast<std::int32_t>(bytes.size());
    std::memcpy(bytes.data() + 4, &length, 4);
    return TValue(std::string(bytes.begin(), bytes.end()));
}

bool IsPackedResourceID(const TValue& stored) {
    if (stored.Kind() != vkString)
        return false;
    const std::string& text = stored.StringRef();
    if (text.size() <= 8)
        return false;
    std::int32_t marker, length;
    std::memcpy(&marker, text.data(), 4);
    std::memcpy(&length, text.data() + 4, 4);
    return marker == kPackedResourceMarker && length >= 0 &&
           static_cast<std::size_t>(length) == text.size();
}

TValue UnpackResourceID(const TValue& stored) {
    if (!IsPackedResourceID(stored))
        return stored;
    const std::string& text = stored.StringRef();
    // The reader's limits bound what the content can make it allocate.
    try {
        TMemoryStream stream(std::vector<std::uint8_t>(text.begin() + 8, text.end()));
        TReader reader(stream);
        return reader.ReadVariant();
    } catch (const EPocketbellError&) {
        return stored;
    }
}

}  // namespace pb
