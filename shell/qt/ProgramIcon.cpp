#include "shell/qt/ProgramIcon.h"

static void InitShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace pb {

QIcon ProgramIcon() {
    InitShellResources();
    return QIcon(":/pocketbell/Pocketbell.png");
}

QPixmap ProgramPicture() {
    InitShellResources();
    return QPixmap(":/pocketbell/Pocketbell-100.png");
}

}  // namespace pb
