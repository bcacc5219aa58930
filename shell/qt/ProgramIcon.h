#pragma once
// The program's icon, a bell: the windows' icon, the tray icon and the About box's picture.
#include <QIcon>
#include <QPixmap>

namespace pb {

QIcon ProgramIcon();
// The 100 x 100 picture of the About box.
QPixmap ProgramPicture();

}  // namespace pb
