#pragma once
// The window placement record of Options.ini: 44 bytes, eleven little-endian 32-bit
// fields, as the settings files of the program have always stored it.
#include <cstdint>
#include <optional>
#include <vector>

namespace pb {

inline constexpr int kWindowPlacementSize = 44;

// Show commands the record carries.
inline constexpr std::int32_t kShowNormal = 1;
inline constexpr std::int32_t kShowMinimized = 2;
inline constexpr std::int32_t kShowMaximized = 3;

struct TWindowPlacement {
    std::int32_t Length = kWindowPlacementSize;
    std::int32_t Flags = 0;
    std::int32_t ShowCmd = kShowNormal;
    std::int32_t MinX = 0, MinY = 0;
    std::int32_t MaxX = 0, MaxY = 0;
    // The restored (normal) rectangle; right and bottom lie just outside it.
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    std::vector<std::uint8_t> Encode() const;
    // The first 44 bytes; nothing when there are fewer, or when the normal rectangle is
    // empty or inverted (a record no window could take).
    static std::optional<TWindowPlacement> Decode(const std::vector<std::uint8_t>& bytes);
};

}  // namespace pb
