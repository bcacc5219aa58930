/*
 * Draws and hit-tests one small month grid of 42 cells, starting at FirstCellDay. Paint, DayAt and
 * DayRect all place cells through CellSize and GridOrigin, so a click maps to the drawn cell only
 * when all three get the same rect and font metrics. TDayNumberTexts keeps prepared day numbers
 * for up to two fonts, so the normal and bold weights can both stay laid out.
 */
#include "scheduler/MiniMonth.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "common/DateTime.h"
#include "common/FormatSettings.h"

namespace pb {

namespace {

const QColor kTitleColor(0xD9, 0xE1, 0xEE);
const QColor kSelected(0x9C, 0xC2, 0xF2);
const QColor kToday(0xD0, 0x3C, 0x12);
const QColor kGrey(0x9A, 0xA0, 0xA8);

// The text centred in the cell, as drawText with Qt::AlignCenter places it.
void DrawCentred(QPainter& p, const QRect& cell, const QStaticText& text) {
    const QSizeF size = text.size();
    p.drawStaticText(QPointF(cell.x() + (cell.width() - size.width()) / 2,
                             cell.y() + (cell.height() - size.height()) / 2),
                     text);
}

}  // namespace

const QStaticText& TDayNumberTexts::Get(const QFont& font, int day) {
    TSet* set = nullptr;
    for (TSet& candidate : sets_)
        if (candidate.made && candidate.font == font)
            set = &candidate;
    if (!set) {
        set = &sets_[next_];
        // next_ alternates between the two sets, so a third font replaces the set made longest
        // ago.
        next_ = (next_ + 1) % sets_.size();
        set->font = font;
        set->made = true;
        // Index 0 is never prepared: day must be 1 to 31 and is used directly as the index.
        for (int d = 1; d <= 31; ++d) {
            QStaticText& text = set->texts[static_cast<std::size_t>(d)];
            text.setText(QString::number(d));
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), font);
        }
    }
    return set->texts[static_cast<std::size_t>(day)];
}

QSize TMiniMonth::CellSize(const QFontMetrics& fm) {
    // A two-digit number plus 8 pixels of padding per cell, and 2 pixels above the font height.
    return QSize(fm.horizontalAdvance("00") + 8, fm.height() + 2);
}

QSize TMiniMonth::SizeFor(const QFontMetrics& fm) {
    const QSize cell = CellSize(fm);
    // Seven cells plus 8 pixels wide. The height is the title band (font height + 4), a 2-pixel
    // gap, the weekday row, six week rows and 4 pixels below.
    return QSize(cell.width() * 7 + 8, fm.height() + 6 + cell.height() * 7 + 4);
}

int TMiniMonth::FirstDay() const {
    return EncodeDate(year_, month_, 1);
}

int TMiniMonth::LastDay() const {
    return FirstDay() + DaysInMonth(year_, month_) - 1;
}

int TMiniMonth::FirstCellDay() const {
    const int first = FirstDay();
    // Steps back to the week start: if the 1st is weekday 3 and weeks start on 1, then (3 - 1 + 7)
    // % 7 = 2 and the grid starts two days earlier. The +7 keeps the modulo non-negative.
    return first - (DayOfWeek(first) - format_.StartOfWeek + 7) % 7;
}

QRect TMiniMonth::TitleRect(const QRect& rect, const QFontMetrics& fm) const {
    return QRect(rect.left(), rect.top(), rect.width(), fm.height() + 4);
}

QPoint TMiniMonth::GridOrigin(const QRect& rect, const QFontMetrics& fm) const {
    const QSize cell = CellSize(fm);
    const int gridWidth = cell.width() * 7;
    // Centred across rect but never left of its left edge. Below the title band and gap, one row
    // is left for the weekday initials.
    return QPoint(rect.left() + std::max(0, (rect.width() - gridWidth) / 2),
                  rect.top() + fm.height() + 6 + cell.height());
}

QRect TMiniMonth::DayRect(const QRect& rect, int day, const QFontMetrics& fm) const {
    const int index = day - FirstCellDay();
    if (index < 0 || index >= 42)
        return {};
    const QSize cell = CellSize(fm);
    const QPoint origin = GridOrigin(rect, fm);
    return QRect(origin.x() + index % 7 * cell.width(), origin.y() + index / 7 * cell.height(),
                 cell.width(), cell.height());
}

int TMiniMonth::DayAt(const QRect& rect, const QPoint& point, const QFontMetrics& fm,
                      bool adjacent) const {
    const QSize cell = CellSize(fm);
    const QPoint origin = GridOrigin(rect, fm);
    const int col = (point.x() - origin.x()) / cell.width();
    const int row = (point.y() - origin.y()) / cell.height();
    // Division truncates toward zero, so points just left of or above the origin would give column
    // or row 0; the explicit comparisons reject them.
    if (point.x() < origin.x() || point.y() < origin.y() || col >= 7 || row >= 6)
        return 0;
    const int day = FirstCellDay() + row * 7 + col;
    if (!adjacent && (day < FirstDay() || day > LastDay()))
        return 0;
    return day;
}

void TMiniMonth::Paint(QPainter& p, const QRect& rect, const TLook& look,
                       const QString& title) const {
    const QFontMetrics fm = p.fontMetrics();
    const QPalette palette;
    p.save();
    p.setClipRect(rect);
    const QRect titleRect = TitleRect(rect, fm);
    p.fillRect(titleRect, kTitleColor);
    p.setPen(palette.color(QPalette::WindowText));
    p.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine,
               fm.elidedText(title, Qt::ElideRight, titleRect.width() - 24));

    const QSize cell = CellSize(fm);
    const QPoint origin = GridOrigin(rect, fm);
    // Weekday initials.
    for (int i = 0; i < 7; ++i) {
        // The same rotation from StartOfWeek as FirstCellDay uses, so each initial heads its
        // column.
        const int weekday = (format_.StartOfWeek + i) % 7;
        const QString name = QString::fromStdString(format_.ShortDayNames[weekday]);
        const QRect r(origin.x() + i * cell.width(), origin.y() - cell.height(), cell.width(),
                      cell.height());
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                   fm.elidedText(name.left(2), Qt::ElideNone, cell.width()));
    }
    p.setPen(kGrey);
    p.drawLine(origin.x(), origin.y() - 1, origin.x() + 7 * cell.width(), origin.y() - 1);

    QFont normal = p.font();
    QFont bold = normal;
    bold.setBold(true);
    // Without texts of the view's own, laid out for this paint only.
    TDayNumberTexts ownNumbers;
    // Without the view's texts, every paint lays out up to 62 numbers again.
    TDayNumberTexts& numbers = look.numbers ? *look.numbers : ownNumbers;
    const int first = FirstDay(), last = LastDay();
    for (int index = 0; index < 42; ++index) {
        const int day = FirstCellDay() + index;
        const bool inMonth = day >= first && day <= last;
        if (!inMonth && !look.adjacentDays)
            continue;
        const QRect r(origin.x() + index % 7 * cell.width(), origin.y() + index / 7 * cell.height(),
                      cell.width(), cell.height());
        // Selection and the today frame apply only to days of this month.
        if (inMonth && look.selected && look.selected(day))
            p.fillRect(r, kSelected);
        int y = 0, m = 0, d = 0;
        DecodeDate(day, y, m, d);
        const bool isBold = look.bold && look.bold(day);
        p.setFont(isBold ? bold : normal);
        p.setPen(inMonth ? palette.color(QPalette::WindowText) : kGrey);
        // The font given to Get matches the painter's font, so the prepared layout fits what is
        // drawn.
        DrawCentred(p, r, numbers.Get(isBold ? bold : normal, d));
        if (day == look.today && inMonth) {
            p.setPen(QPen(kToday, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(1, 0, -2, -1));
        }
    }
    p.setFont(normal);
    p.restore();
}

}  // namespace pb
