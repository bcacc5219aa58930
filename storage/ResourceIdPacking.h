#pragma once
// The stored form of an event's ResourceID. Several resources are packed into one 8-bit
// string: int32 8204, int32 total length of the string, then the list as a tagged variant
// (the data file's encoding), all little-endian.
#include "common/Value.h"

namespace pb {

inline constexpr std::int32_t kPackedResourceMarker = 8204;

// A list of two or more values (or none) becomes the packed string; a one-element list
// becomes its element; any other value is returned as it is. EWriteError for a list that
// cannot be encoded.
TValue PackResourceID(const TValue& value);
// A packed string (longer than 8 bytes, marker first, length matching) becomes its list;
// any other value, and a packed string whose content does not decode, is returned as stored.
TValue UnpackResourceID(const TValue& stored);
// Whether the value has the packed form's marker and length (its content may still not
// decode).
bool IsPackedResourceID(const TValue& stored);

}  // namespace pb
