#pragma once
// The reminder times the event editor offers, labelled as the duration texts of the
// recurrence description, and the reading of a time the user types.
#include <QString>
#include <vector>

namespace pb {

struct TFormatSettings;

// The longest reminder lead time the editor accepts: 52 weeks.
inline constexpr int kMaxReminderMinutes = 52 * 7 * 1440;

// Minutes offered in the editor's list, ascending.
const std::vector<int>& ReminderChoiceMinutes();
QString ReminderChoiceText(int minutes, const TFormatSettings& format);

// Reads "15", "15 minutes", "2 hours", "1.5 days", "1 week" (the unit words of the duration
// texts, singular or plural, and the locale's decimal separator) into whole minutes.
// -1 when the text is none of these, or gives a negative or non-whole number of minutes.
long long ParseReminderMinutes(const QString& text, const TFormatSettings& format);

}  // namespace pb
