#pragma once
// The frame of the program's dialogs: a title and a close button. Without it the window
// manager gives a dialog minimise and maximise buttons, which only lose or stretch it.
#include <QWidget>

namespace pb {

inline void UseDialogFrame(QWidget* dialog) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

}  // namespace pb
