/*
 * Builds the wizard's first page: a label sized to the welcome picture above a right-aligned row
 * of Next and Cancel buttons made from actions. The picture is drawn only when SetConfig supplies
 * the product name and version. Both actions raise navigation requests through the base frame's
 * Navigate.
 */
#include "setup/qt/WelcomeFrame.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "setup/qt/SetupPictures.h"

namespace pb {

TfrWelcomeFrame::TfrWelcomeFrame(TSetupServices& services, QWidget* parent)
    : TfrSetupBaseFrame(services, parent) {
    imgWelcome = new QLabel(this);
    // The label is fixed at kWelcomePictureSize, so the layout keeps the picture's space even
    // before a pixmap is set.
    imgWelcome->setFixedSize(kWelcomePictureSize);
    aNext = new QAction(QStringLiteral("Next"), this);
    aCancel = new QAction(QStringLiteral("Cancel"), this);
    btnNext = MakeButton(aNext);
    btnCancel = MakeButton(aCancel);
    connect(aNext, &QAction::triggered, this, [this] { Navigate(nrNext); });
    connect(aCancel, &QAction::triggered, this, [this] { Navigate(nrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(imgWelcome, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addLayout(buttons);
}

bool TfrWelcomeFrame::SetConfig(const TInstallationConfig& config) {
    // The base class gets the configuration first. This page never refuses a configuration, so it
    // always returns true.
    TfrSetupBaseFrame::SetConfig(config);
    imgWelcome->setPixmap(DrawWelcomePicture(QString::fromStdString(config.GetName()),
                                             QString::fromStdString(config.GetVersion())));
    return true;
}

void TfrWelcomeFrame::Activate() {
    // Each time the page becomes current, Next is made the default button, so Enter moves on.
    btnNext->setDefault(true);
}

}  // namespace pb
