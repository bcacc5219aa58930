#pragma once
// TSearchRecord: the settings of one Find, kept by the main window for the whole run so that
// Find Next repeats the last search and the Find dialog opens with the last settings.
#include <cstdint>
#include <string>

namespace pb {

struct TSearchRecord {
    std::string SearchText;
    // Bit 0 case sensitive, bit 1 whole words only (TSearchOption).
    std::uint8_t SearchOptions = 0;
    // 0 forward, 1 backward.
    std::uint8_t SearchDirection = 0;
    // 0 from the current position, 1 from the very beginning.
    std::uint8_t SearchOrigin = 0;
};

}  // namespace pb
