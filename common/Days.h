#pragma once
#include <cstdint>
#include <initializer_list>

namespace pb {

// Weekdays as the calendar numbers them.
enum TDay : std::uint8_t {
    dSunday = 0,
    dMonday = 1,
    dTuesday = 2,
    dWednesday = 3,
    dThursday = 4,
    dFriday = 5,
    dSaturday = 6
};

// A set of weekdays: one byte, bit n for weekday n (bit 7 is ignored).
struct TDays {
    std::uint8_t bits = 0;

    constexpr TDays() = default;
    constexpr explicit TDays(std::uint8_t b) : bits(b) {}
    constexpr TDays(std::initializer_list<TDay> days) {
        for (TDay d : days)
            bits |= static_cast<std::uint8_t>(1u << d);
    }
    constexpr bool Contains(int day) const { return day >= 0 && day < 7 && (bits >> day) & 1u; }
    constexpr void Include(TDay day) { bits |= static_cast<std::uint8_t>(1u << day); }
    constexpr void Exclude(TDay day) { bits &= static_cast<std::uint8_t>(~(1u << day)); }
    constexpr bool Empty() const { return (bits & 0x7F) == 0; }
    constexpr bool operator==(const TDays&) const = default;
};

// Monday to Friday: the fixed set of work days.
inline constexpr TDays kWorkDays{dMonday, dTuesday, dWednesday, dThursday, dFriday};

}  // namespace pb
