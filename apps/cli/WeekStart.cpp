/*
 * Turns either a --first-day-of-week value or the process's locale variables into a TDay.
 * ChooseWeekStart gives the option precedence through ParseWeekStart. Otherwise it passes the
 * first non-empty locale variable to WeekStartOfLocale, which cuts out the territory and checks it
 * against two fixed tables.
 */
#include "apps/cli/WeekStart.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "apps/cli/CliErrors.h"

namespace pb {

namespace {

// Territories whose calendars start the week on Sunday or Saturday (the common locale data
// the platform's locale service also uses).
constexpr std::string_view kSundayFirst[] = {
    "AG", "AS", "BD", "BR", "BS", "BT", "BW", "BZ", "CA", "CN", "CO", "DM", "DO", "ET",
    "GT", "GU", "HK", "HN", "ID", "IL", "IN", "JM", "JP", "KE", "KH", "KR", "LA", "MH",
    "MM", "MO", "MT", "MX", "MZ", "NI", "NP", "PA", "PE", "PH", "PK", "PR", "PT", "PY",
    "SA", "SG", "SV", "TH", "TT", "TW", "UM", "US", "VE", "VI", "WS", "YE", "ZA", "ZW"};
constexpr std::string_view kSaturdayFirst[] = {"AE", "AF", "BH", "DJ", "DZ", "EG", "IQ", "IR",
                                               "JO", "KW", "LY", "OM", "QA", "SD", "SY"};

// N is deduced from the array, so one function serves both tables. The match is exact and
// case-sensitive, which is why the caller upper-cases the territory first.
template <std::size_t N>
bool Contains(const std::string_view (&table)[N], std::string_view territory) {
    return std::find(std::begin(table), std::end(table), territory) != std::end(table);
}

}  // namespace

TDay ParseWeekStart(const std::string& text) {
    std::string lower = text;
    // Each char goes through unsigned char, because tolower on a negative char is undefined. The
    // error message quotes the caller's original text, not the lowered copy.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "sunday")
        return dSunday;
    if (lower == "monday")
        return dMonday;
    throw EUsageError("--first-day-of-week: \"" + text + "\" is neither sunday nor monday");
}

TDay WeekStartOfLocale(const std::string& localeName) {
    // language[_TERRITORY][.codeset][@modifier]
    auto underscore = localeName.find('_');
    // A name with no underscore, such as "C", "POSIX" or a bare "de", has no territory.
    if (underscore == std::string::npos)
        return dMonday;
    // For "de_DE@euro" the underscore is at 2 and '@' at 5, so substr(3, 2) is "DE". For
    // "en_us.UTF-8" it is "us", which becomes "US" and gives Sunday.
    auto end = localeName.find_first_of(".@", underscore + 1);
    std::string territory = localeName.substr(
        underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (Contains(kSundayFirst, territory))
        return dSunday;
    if (Contains(kSaturdayFirst, territory))
        return dSaturday;
    return dMonday;
}

TDay ChooseWeekStart(const std::optional<std::string>& option) {
    if (option)
        return ParseWeekStart(*option);
    // An empty variable counts as unset, so an empty LC_ALL falls through to LC_TIME. The first
    // non-empty one decides, even when it names no territory.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return WeekStartOfLocale(value);
    }
    return dMonday;
}

}  // namespace pb
