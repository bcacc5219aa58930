#pragma once
// One small month calendar as the date navigator and the year view draw it: a title, the
// weekday initials, and six week rows of day numbers. Days of the neighbouring months are
// drawn grey; days with events are bold; today is framed; selected days are highlighted.
#include <QFont>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <array>
#include <functional>

class QFontMetrics;
class QPainter;
class QPalette;

namespace pb {

struct TFormatSettings;

// The day numbers 1 to 31 laid out once for a font, for the two weights a view draws them in:
// the navigator and the year view draw hundreds of them on every paint, and laying each out
// afresh is most of that paint. Kept by the view, made and used on its thread.
class TDayNumberTexts {
public:
    const QStaticText& Get(const QFont& font, int day);

private:
    struct TSet {
        QFont font;
        bool made = false;
        std::array<QStaticText, 32> texts;
    };
    std::array<TSet, 2> sets_;
    std::size_t next_ = 0;
};

class TMiniMonth {
public:
    TMiniMonth(int year, int month, const TFormatSettings& format)
        : year_(year), month_(month), format_(format) {}

    // Cell and whole size for a font.
    static QSize CellSize(const QFontMetrics& fm);
    static QSize SizeFor(const QFontMetrics& fm);

    // The day number of the first cell (the week start on or before the 1st).
    int FirstCellDay() const;
    int FirstDay() const;
    int LastDay() const;

    struct TLook {
        int today = 0;
        std::function<bool(int)> bold;
        std::function<bool(int)> selected;
        // Show the days of the neighbouring months (grey); otherwise their cells stay empty.
        bool adjacentDays = true;
        // The view's laid-out day numbers; none: laid out for the paint.
        TDayNumberTexts* numbers = nullptr;
    };
    // Draws the month into rect, laid out from its top-left corner by the font's cell size.
    void Paint(QPainter& painter, const QRect& rect, const TLook& look, const QString& title) const;
    // The day under a point of rect, or 0 outside the day cells. Neighbouring-month days
    // count only when `adjacent`.
    int DayAt(const QRect& rect, const QPoint& point, const QFontMetrics& fm, bool adjacent) const;
    // The rectangle of a day's cell (empty for a day not in the six rows).
    QRect DayRect(const QRect& rect, int day, const QFontMetrics& fm) const;
    QRect TitleRect(const QRect& rect, const QFontMetrics& fm) const;

    int Year() const { return year_; }
    int Month() const { return month_; }

private:
    QPoint GridOrigin(const QRect& rect, const QFontMetrics& fm) const;

    int year_;
    int month_;
    const TFormatSettings& format_;
};

}  // namespace pb
