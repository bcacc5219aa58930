/*
 * Converts the window placement record to and from its stored bytes. Encode writes the eleven
 * fields in one fixed order through Put, and Decode reads them back in that same order through
 * Get, four bytes per field, so both lists must name the fields identically. Decode also turns
 * away records whose normal rectangle is empty or inverted, and ignores any bytes past the first
 * 44.
 */
#include "shell/WindowPlacement.h"

namespace pb {

namespace {

// Appends the value low byte first; for example 300 (0x12C) gives the bytes 2C 01 00 00.
void Put(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// Builds the value from the highest byte down, reading offset+3 to offset, so 2C 01 00 00 gives
// 300 back; the caller makes sure four bytes exist there.
std::int32_t Get(const std::vector<std::uint8_t>& bytes, int offset) {
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | bytes[static_cast<std::size_t>(offset + i)];
    return static_cast<std::int32_t>(bits);
}

}  // namespace

std::vector<std::uint8_t> TWindowPlacement::Encode() const {
    std::vector<std::uint8_t> out;
    out.reserve(kWindowPlacementSize);
    for (std::int32_t v :
         {Length, Flags, ShowCmd, MinX, MinY, MaxX, MaxY, Left, Top, Right, Bottom})
        Put(out, v);
    return out;
}

std::optional<TWindowPlacement> TWindowPlacement::Decode(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < static_cast<std::size_t>(kWindowPlacementSize))
        return std::nullopt;
    TWindowPlacement p;
    std::int32_t* fields[] = {&p.Length, &p.Flags, &p.ShowCmd, &p.MinX,  &p.MinY,  &p.MaxX,
                              &p.MaxY,   &p.Left,  &p.Top,     &p.Right, &p.Bottom};
    int offset = 0;
    for (std::int32_t* field : fields) {
        *field = Get(bytes, offset);
        offset += 4;
    }
    // Widths are compared in 64 bits: the fields are whatever the file held.
    if (static_cast<std::int64_t>(p.Right) <= p.Left ||
        static_cast<std::int64_t>(p.Bottom) <= p.Top)
        return std::nullopt;
    return p;
}

}  // namespace pb
