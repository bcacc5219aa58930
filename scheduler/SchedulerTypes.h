#pragma once
// The scheduler control's view kinds, the calendars the go-to-date command can show, and the
// time-scale rule of the day view.

namespace pb {

// The views of the scheduler. A work week is the day view showing Monday to Friday.
enum TSchedulerViewType { svDay, svWeek, svMonth, svYear };

// The calendars a date can be shown in, numbered as the go-to-date dialog numbers them.
enum TGoToCalendar { gcDay = 0, gcWeek = 1, gcMonth = 2, gcWorkWeek = 3 };

inline constexpr int kMinTimeScale = 5;
inline constexpr int kMaxTimeScale = 60;

// The day view's rows must divide the hour: a scale outside 5..60 is moved into it, and one
// that does not divide 60 moves up to the next divisor (7 gives 10, 12 stays 12, 45 gives 60).
inline int NormalizeTimeScale(int minutes) {
    if (minutes < kMinTimeScale)
        minutes = kMinTimeScale;
    if (minutes > kMaxTimeScale)
        minutes = kMaxTimeScale;
    while (60 % minutes != 0)
        ++minutes;
    return minutes;
}

}  // namespace pb
