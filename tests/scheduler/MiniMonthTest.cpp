// The small month's day numbers: each centred in its cell, in the weight its day asks for,
// also when months of both kinds are drawn one after the other.
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "common/DateTime.h"
#include "common/FormatSettings.h"
#include "scheduler/MiniMonth.h"

namespace pb {
namespace {

// The columns and rows of the cell that hold ink (not white).
QRect InkIn(const QImage& image, const QRect& cell) {
    QRect ink;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST(MiniMonthTest, DayNumbersAreCentredInTheirCellsInTheirWeight) {
    TFormatSettings format;
    QFont font("Tahoma");
    font.setPointSize(8);
    const QFontMetrics fm(font);
    const QSize size = TMiniMonth::SizeFor(fm);
    QImage image(size.width() * 2, size.height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    // December 2026 twice: every day bold on the left, none on the right.
    const TMiniMonth month(2026, 12, format);
    const QRect left(QPoint(0, 0), size), right(QPoint(size.width(), 0), size);
    TMiniMonth::TLook bold;
    bold.bold = [](int) { return true; };
    month.Paint(p, left, bold, "December 2026");
    month.Paint(p, right, TMiniMonth::TLook(), "December 2026");
    p.end();

    for (int d : {1, 8, 13, 24, 31}) {
        SCOPED_TRACE(d);
        const int day = EncodeDate(2026, 12, d);
        const QRect boldCell = month.DayRect(left, day, fm);
        const QRect normalCell = month.DayRect(right, day, fm);
        const QRect boldInk = InkIn(image, boldCell), normalInk = InkIn(image, normalCell);
        ASSERT_FALSE(boldInk.isEmpty());
        ASSERT_FALSE(normalInk.isEmpty());
        for (const auto& [cell, ink] : {std::pair(boldCell, boldInk), std::pair(normalCell, normalInk)}) {
            EXPECT_LE(std::abs((ink.left() - cell.left()) - (cell.right() - ink.right())), 1);
            EXPECT_LE(std::abs((ink.top() - cell.top()) - (cell.bottom() - ink.bottom())), 3);
        }
        EXPECT_GT(boldInk.width(), normalInk.width()) << "bold digits are wider";
    }
}

}  // namespace
}  // namespace pb
