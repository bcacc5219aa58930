#include "scheduler/EventPainter.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "common/TextEncoding.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

const QColor kBorder(0x5B, 0x6E, 0x91);
const QColor kSelectedBorder(0x10, 0x24, 0x58);

void PaintBell(QPainter& p, const QRectF& r) {
    QPainterPath bell;
    const double w = r.width(), h = r.height();
    bell.moveTo(r.left() + w * 0.15, r.top() + h * 0.78);
    bell.cubicTo(r.left() + w * 0.3, r.top() + h * 0.6, r.left() + w * 0.2, r.top() + h * 0.1,
                 r.center().x(), r.top() + h * 0.1);
    bell.cubicTo(r.right() - w * 0.2, r.top() + h * 0.1, r.right() - w * 0.3, r.top() + h * 0.6,
                 r.right() - w * 0.15, r.top() + h * 0.78);
    bell.closeSubpath();
    p.setBrush(QColor(0xF2, 0xC1, 0x4E));
    p.drawPath(bell);
    p.drawEllipse(QPointF(r.center().x(), r.top() + h * 0.88), w * 0.1, h * 0.1);
}

void PaintCycle(QPainter& p, const QRectF& r, bool crossed) {
    const QRectF ring =
        r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.15, -r.height() * 0.15);
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 30 * 16, 300 * 16);
    // Arrow head at the arc's end (30 degrees, pointing along the circle).
    const double a = 30.0 * M_PI / 180.0;
    const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(a),
                      ring.center().y() - ring.height() / 2 * std::sin(a));
    const double s = r.width() * 0.25;
    QPolygonF head;
    head << tip << QPointF(tip.x() - s, tip.y() - s * 0.2)
         << QPointF(tip.x() + s * 0.1, tip.y() - s);
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    if (crossed)
        p.drawLine(r.bottomLeft(), r.topRight());
}

// The width of a text in the font of `metrics`. The views draw the same captions over and over,
// and measuring a text shapes it every time: the widths are kept for as long as the metrics
// stay the same (a paint, mostly), and for a bounded number of texts.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
    static QFontMetrics measured{QFont()};
    static QHash<QString, int> widths;
    constexpr qsizetype kMaxWidths = 4096;
    if (!(metrics == measured) || widths.size() >= kMaxWidths) {
        widths.clear();
        measured = metrics;
    }
    auto it = widths.constFind(text);
    if (it != widths.constEnd())
        return *it;
    const int width = metrics.horizontalAdvance(text);
    widths.insert(text, width);
    return width;
}

}  // namespace

QColor LabelQColor(std::int32_t labelColor) {
    if (labelColor == kDefaultLabelColor || labelColor < 0 || (labelColor & 0xFF000000) != 0)
        return {};
    return QColor(labelColor & 0xFF, (labelColor >> 8) & 0xFF, (labelColor >> 16) & 0xFF);
}

QColor EventFillColor(const TSchedulerEvent& event, const QPalette& palette) {
    const QColor label = LabelQColor(event.LabelColor());
    return label.isValid() ? label : palette.color(QPalette::Base);
}

QColor StateQColor(std::int32_t state) {
    switch (state) {
        case esTentative:
            return QColor(0x7F, 0xA6, 0xE8);
        case esBusy:
            return QColor(0x2F, 0x5F, 0xC8);
        case esOutOfOffice:
            return QColor(0x8B, 0x3F, 0xB0);
        default:
            return QColor(0xFF, 0xFF, 0xFF);
    }
}

QString EventCaption(const TSchedulerEvent& event) {
    return QString::fromStdString(DisplayText(event.Caption()));
}

QString EventLocation(const TSchedulerEvent& event) {
    return QString::fromStdString(DisplayText(event.Location()));
}

QStringList FitLines(const QString& text, const QFontMetrics& metrics, int fullWidth, int maxLines,
                     int firstWidth) {
    QStringList lines;
    if (firstWidth < 0)
        firstWidth = fullWidth;
    int width = firstWidth;
    if (maxLines <= 0 || width <= 0 || text.isEmpty())
        return lines;
    QString simplified = text;
    simplified.replace('\n', ' ').replace('\r', ' ').replace('\t', ' ');
    int start = 0;
    while (start < simplified.size() && lines.size() < maxLines) {
        // What is left fits on this line (the usual case of a short caption).
        if (TextWidth(metrics, simplified.mid(start)) <= width) {
            lines << simplified.mid(start);
            break;
        }
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(simplified.mid(start), Qt::ElideRight, width);
            break;
        }
        // The longest prefix that fits, broken after a blank when one exists. A prefix is never
        // narrower than a shorter one, so the longest that fits is found by halving: a caption
        // measured a letter at a time would be shaped once for every letter.
        int fits = 0, fitsNot = static_cast<int>(simplified.size()) - start + 1;
        while (fitsNot - fits > 1) {
            const int length = fits + (fitsNot - fits) / 2;
            if (metrics.horizontalAdvance(simplified.mid(start, length)) <= width)
                fits = length;
            else
                fitsNot = length;
        }
        const int end = start + fits;
        const int lastBlank =
            end > start ? static_cast<int>(simplified.lastIndexOf(' ', end - 1)) : -1;
        if (end == simplified.size()) {
            lines << simplified.mid(start);
            break;
        }
        if (end == start) {
            // Not even one character fits.
            lines << metrics.elidedText(simplified.mid(start), Qt::ElideRight, width);
            break;
        }
        int cut = lastBlank > start ? lastBlank : end;
        if (lastBlank <= start && simplified[end] != ' ') {
            // A word longer than the line: elided there rather than broken ("Quarterl / y").
            cut = simplified.indexOf(' ', start);
            if (cut < 0)
                cut = static_cast<int>(simplified.size());
            lines << metrics.elidedText(simplified.mid(start, cut - start), Qt::ElideRight, width);
        } else {
            lines << simplified.mid(start, cut - start).trimmed();
        }
        start = cut;
        while (start < simplified.size() && simplified[start] == ' ')
            ++start;
        width = fullWidth;
    }
    return lines;
}

void PaintEvent(QPainter& painter, const QRect& rect, const TSchedulerEvent& event,
                const QString& title, const QString& detail, const TEventLook& look) {
    if (rect.width() < 1 || rect.height() < 1)
        return;
    painter.save();
    const QPalette palette;
    painter.fillRect(rect, EventFillColor(event, palette));

    // The lines of a box are filled as rectangles one pixel wide: a week of a busy calendar
    // draws hundreds of boxes, and a pen's line costs several times a plain fill.
    int left = rect.left();
    const int stripWidth = std::min(5, std::max(2, rect.width() / 4));
    if (look.strip && rect.width() > 6) {
        const QRect strip(rect.left(), rect.top(), stripWidth, rect.height());
        const std::int32_t state = event.State();
        painter.fillRect(strip, StateQColor(state));
        if (state == esTentative)
            painter.fillRect(strip, QBrush(Qt::white, Qt::BDiagPattern));
        painter.fillRect(QRect(strip.right(), strip.top(), 1, strip.height()), kBorder);
        left = strip.right() + 1;
    }

    if (!look.selected) {
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), kBorder);
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), kBorder);
        painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), kBorder);
        painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), kBorder);
    }
    // The selection's wider line, the icons and the text stay inside the box.
    painter.setClipRect(rect);
    if (look.selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kSelectedBorder, 2));
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    }

    const QFontMetrics fm = painter.fontMetrics();
    const int pad = 2;
    QRect text =
        QRect(QPoint(left + pad + 1, rect.top() + 1), rect.bottomRight()).adjusted(0, 0, -pad, -1);
    // Icons on the right of the first line, as many as leave room for some text.
    const int iconSize = std::max(8, fm.ascent() - 1);
    const QString shown = look.shortTitle.isEmpty() ? title : look.shortTitle;
    const int charWidth = fm.averageCharWidth();
    // The text an icon must leave room for: the first word where the text wraps onto more
    // lines (a word broken by an icon reads badly), else a good part of the one line.
    // Measured only for a box wide enough to take an icon at all.
    auto wantedText = [&] {
        return text.height() >= 2 * fm.height()
                   ? TextWidth(fm, shown.section(' ', 0, 0, QString::SectionSkipEmpty))
                   : std::min(TextWidth(fm, shown), 10 * charWidth);
    };
    int right = text.right();
    auto icon = [&](auto paint) {
        // An icon only where that text, and a few characters at least, still fit beside it.
        const int leastRoom = std::max(3 * iconSize, charWidth * 6);
        if (right - iconSize < text.left() + leastRoom || text.height() < iconSize ||
            right - iconSize < text.left() + wantedText())
            return;
        const QRectF r(right - iconSize + 1, text.top() + (fm.height() - iconSize) / 2.0,
                       iconSize - 1, iconSize - 1);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.0));
        paint(r);
        painter.restore();
        right -= iconSize + 2;
    };
    if (event.EventType() == etOccurrence)
        icon([&](const QRectF& r) { PaintCycle(painter, r, false); });
    else if (event.EventType() == etChangedOccurrence)
        icon([&](const QRectF& r) { PaintCycle(painter, r, true); });
    if (event.Reminder())
        icon([&](const QRectF& r) { PaintBell(painter, r); });

    painter.setPen(palette.color(QPalette::Text));
    const int lineHeight = fm.height();
    const int maxLines = std::max(1, text.height() / lineHeight);
    // Fewer than a few characters read as noise ("T...").
    const bool roomForText =
        right - text.left() >= 3 * charWidth + TextWidth(fm, QString(QChar(0x2026)));
    if (roomForText && text.height() >= fm.ascent() / 2) {
        const int firstWidth = right - text.left();
        auto whole = [&](const QStringList& fitted, const QString& full) {
            return fitted.join(' ').simplified() == QString(full).simplified();
        };
        QStringList lines = FitLines(title, fm, text.width(), maxLines, firstWidth);
        if (!look.shortTitle.isEmpty() && !whole(lines, title))
            lines = FitLines(look.shortTitle, fm, text.width(), maxLines, firstWidth);
        if (lines.size() < maxLines && !detail.isEmpty())
            lines << FitLines(detail, fm, text.width(), maxLines - static_cast<int>(lines.size()));
        int y = text.top();
        for (const QString& line : lines) {
            painter.drawText(QRect(text.left(), y, text.width(), lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += lineHeight;
        }
    }
    painter.restore();
}

}  // namespace pb
