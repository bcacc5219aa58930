#pragma once
// The pictures of the welcome and completion pages, drawn for the product being installed.
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

namespace pb {

inline const QSize kWelcomePictureSize(453, 264);
inline const QSize kLogoPictureSize(165, 59);

// A bell in `box`: the product's mark.
void DrawBell(QPainter& painter, const QRectF& box);
// The name, the version and the maker's line on white, beside the bell.
QPixmap DrawWelcomePicture(const QString& name, const QString& version);
// The bell and the maker's name.
QPixmap DrawLogoPicture(const QString& name);

}  // namespace pb
