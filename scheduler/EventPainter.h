#pragma once
// How the views draw one event: the box in the label colour, the busy state as a strip on
// its left, small icons for a recurring event, a changed occurrence and a reminder, and the
// text, wrapped over the lines that fit and elided on the last one.
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

class QFontMetrics;
class QPainter;
class QPalette;

namespace pb {

class TSchedulerEvent;

// The colour of a LabelColor value (red in the low byte), or an invalid colour for "no
// label" and for system colour constants.
QColor LabelQColor(std::int32_t labelColor);
// The box colour of an event: its label colour, else the palette's base colour.
QColor EventFillColor(const TSchedulerEvent& event, const QPalette& palette);
// The strip colour of a busy state.
QColor StateQColor(std::int32_t state);

// Splits text into at most maxLines lines of at most width pixels (firstWidth for the first
// line when it is given), breaking at words where it can; the last line is elided when the
// text goes on.
QStringList FitLines(const QString& text, const QFontMetrics& metrics, int width, int maxLines,
                     int firstWidth = -1);

struct TEventLook {
    bool selected = false;
    // The busy strip on the left (boxes in a time grid); bars in a month show it too.
    bool strip = true;
    // The box continues before its start or after its end (an event cut at a day's edge).
    bool continuesLeft = false;
    bool continuesRight = false;
    // Drawn instead of the title when the title does not fit whole (a caption without its
    // time, say).
    QString shortTitle;
};

// Draws the event into rect (clipped to it). title: the caption (with a time, say), wrapped
// over the lines the box has; detail: more text for the lines left below it. A box too
// narrow for a few characters shows its colours only: its text is in its tooltip.
void PaintEvent(QPainter& painter, const QRect& rect, const TSchedulerEvent& event,
                const QString& title, const QString& detail, const TEventLook& look);

// The event's caption and location as the user reads them (stored bytes decoded).
QString EventCaption(const TSchedulerEvent& event);
QString EventLocation(const TSchedulerEvent& event);

}  // namespace pb
