#include "shell/qt/ProgramIcon.h"

#include <QImageReader>

static void InitShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace pb {

namespace {

// Read as the PNG it is: a picture read by name alone has Qt ask every image plugin what the
// file is, which loads them all.
QPixmap ReadPng(const QString& name) {
    InitShellResources();
    QImageReader reader(name, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

}  // namespace

QIcon ProgramIcon() {
    return QIcon(ReadPng(":/pocketbell/Pocketbell.png"));
}

QPixmap ProgramPicture() {
    return ReadPng(":/pocketbell/Pocketbell-100.png");
}

}  // namespace pb
