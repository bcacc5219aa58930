// The text of event boxes: wrapped at words over the lines a box has, long words elided
// rather than broken, no text in boxes too narrow for it, a shorter title where the long one
// does not fit, and the tooltip that tells the whole event.
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "scheduler/SchedulerDayView.h"
#include "scheduler/SchedulerFixture.h"

namespace pb::test {
namespace {

TEST(FitLines, WrapsAtWordsAndElidesWhatDoesNotFit) {
    const QFontMetrics fm(QApplication::font());
    const int w = fm.horizontalAdvance("meeting ");  // a line holds one of these words
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* name;
        QString text;
        int width, lines, first;
        QStringList expected;
    } cases[] = {
        {"fits on one line", "Team", w, 3, -1, {"Team"}},
        {"wrapped at the blank", "Team meeting", w, 3, -1, {"Team", "meeting"}},
        {"last line elided",
         "Team meeting today",
         w,
         2,
         -1,
         {"Team", fm.elidedText("meeting today", Qt::ElideRight, w)}},
        {"a long word elided, not broken",
         "Anniversaries meeting",
         w,
         3,
         -1,
         {fm.elidedText("Anniversaries", Qt::ElideRight, w), "meeting"}},
        {"a narrower first line",
         "Team meeting",
         fm.horizontalAdvance("Team meeting "),
         3,
         fm.horizontalAdvance("Team "),
         {"Team", "meeting"}},
        {"no room", "Team", 0, 3, -1, {}},
    };
    for (const auto& c : cases) {
        const QStringList lines = FitLines(c.text, fm, c.width, c.lines, c.first);
        EXPECT_EQ(lines, c.expected) << c.name;
        for (const QString& line : lines) {
            EXPECT_LE(fm.horizontalAdvance(line),
                      c.first >= 0 && &line == &lines.front() ? c.first : c.width)
                << c.name;
            EXPECT_NE(line, ellipsis) << c.name;
        }
    }
}

class EventTextTest : public SchedulerTest {
protected:
    // Pixels of the text colour in a box of the given size, the event drawn alone.
    int TextInk(const TSchedulerEvent& e, QSize size, const QString& title,
                const QString& shortTitle = {}) {
        QImage image(size + QSize(4, 4), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(scheduler->font());
        TEventLook look;
        look.shortTitle = shortTitle;
        PaintEvent(p, QRect(QPoint(2, 2), size), e, title, {}, look);
        p.end();
        return CountColor(image, image.rect(), QPalette().color(QPalette::Text));
    }
};

TEST_F(EventTextTest, ANarrowBoxShowsItsColoursWithoutALoneEllipsis) {
    TSchedulerEvent* e = Add("Team meeting", At(monday, 9), At(monday, 10), kBusiness);
    const int lineHeight = scheduler->fontMetrics().height() + 2;
    EXPECT_GT(TextInk(*e, QSize(120, lineHeight), "Team meeting"), 0);
    // Room for a letter or two: nothing but the box.
    const int narrow = 5 + 4 + 2 * scheduler->fontMetrics().averageCharWidth();
    EXPECT_EQ(TextInk(*e, QSize(narrow, 3 * lineHeight), "Team meeting"), 0);
}

TEST_F(EventTextTest, TheShortTitleStandsInWhereTheTitleDoesNotFit) {
    TSchedulerEvent* e = Add("Gym", At(monday, 9), At(monday, 10), kPersonal);
    const QFontMetrics fm = scheduler->fontMetrics();
    const int lineHeight = fm.height() + 2;
    const QString title = "09:00 Gym";
    // Wide enough for the caption but not for the time with it: the caption alone is drawn,
    // with the ink of "Gym" only.
    const int width =
        5 + 6 + std::max(fm.horizontalAdvance("Gym") + 2, 4 * fm.averageCharWidth() + 12);
    ASSERT_LT(width - 11, fm.horizontalAdvance(title));
    const int gymOnly = TextInk(*e, QSize(200, lineHeight), "Gym");
    EXPECT_EQ(TextInk(*e, QSize(width, lineHeight), title, "Gym"), gymOnly);
    // Where the whole title fits, it is drawn.
    EXPECT_GT(TextInk(*e, QSize(200, lineHeight), title, "Gym"), gymOnly);
}

TEST_F(EventTextTest, TheTooltipTellsCaptionTimesAndLocation) {
    TSchedulerEvent* meeting = Add("Budget <draft>", At(monday, 9), At(monday, 10, 30));
    meeting->SetLocation("Room 4");
    meeting->Post();
    TSchedulerEvent* night = Add("Night shift", At(monday + 1, 22), At(monday + 2, 6));
    TSchedulerEvent* trip = Add("Trip", monday + 2, monday + 5, kDefaultLabelColor, true);
    TSchedulerEvent* late = Add("Late", At(monday + 3, 22), monday + 4);
    const TSchedulerDayView& view = scheduler->DayView();
    auto tip = [&](const TSchedulerEvent& e) { return view.EventToolTip(e).toStdString(); };
    EXPECT_EQ(tip(*meeting), "<b>Budget &lt;draft&gt;</b><br>09:00 \u2013 10:30<br>Room 4");
    EXPECT_EQ(tip(*night), "<b>Night shift</b><br>Tue 15 22:00 \u2013 Wed 16 06:00");
    EXPECT_EQ(tip(*trip), "<b>Trip</b><br>Wed 16 \u2013 Fri 18");
    EXPECT_EQ(tip(*late), "<b>Late</b><br>22:00 \u2013 00:00");
}

TEST_F(EventTextTest, HoveringAnEventShowsItsTooltip) {
    scheduler->GoToDate(monday, gcWeek);
    Add("Team meeting", At(monday, 9), At(monday, 10));
    TSchedulerDayView& view = scheduler->DayView();
    ASSERT_FALSE(view.EventCells().empty());
    const QPoint inside = view.EventCells().front().rect.center();
    QHelpEvent help(QEvent::ToolTip, inside, view.mapToGlobal(inside));
    QApplication::sendEvent(&view, &help);
    EXPECT_TRUE(QToolTip::text().contains("Team meeting"));
    QToolTip::hideText();
}

// A box keeps to its rectangle whatever its width, and an unselected one is outlined all
// round in one colour apart from its fill, the busy strip's edge included.
TEST_F(EventTextTest, ABoxIsOutlinedAndKeepsToItsRectangle) {
    TSchedulerEvent* e = Add("Team meeting", At(monday, 9), At(monday, 10), kBusiness);
    for (const int width : {1, 3, 7, 40}) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (selected ? " selected" : ""));
            QImage image(60, 60, QImage::Format_RGB32);
            image.fill(Qt::white);
            const QRect box(10, 10, width, 30);
            {
                QPainter p(&image);
                p.setFont(scheduler->font());
                TEventLook look;
                look.selected = selected;
                PaintEvent(p, box, *e, "Team meeting", "Room 4", look);
            }
            const QRgb white = QColor(Qt::white).rgb();
            int outside = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    outside += !box.contains(x, y) && image.pixel(x, y) != white;
            EXPECT_EQ(outside, 0);
            if (selected || width < 7)
                continue;
            const QRgb line = image.pixel(box.topLeft());
            EXPECT_NE(line, EventFillColor(*e, QPalette()).rgb());
            const int mid = box.top() + box.height() / 2;
            const int stripEdge = box.left() + std::min(5, std::max(2, width / 4)) - 1;
            for (const QPoint at : {box.topRight(), box.bottomLeft(), box.bottomRight(),
                                    QPoint(box.center().x(), box.top()),
                                    QPoint(box.center().x(), box.bottom()), QPoint(box.left(), mid),
                                    QPoint(box.right(), mid), QPoint(stripEdge, mid)})
                EXPECT_EQ(image.pixel(at), line) << at.x() << "," << at.y();
        }
    }
}

}  // namespace
}  // namespace pb::test
