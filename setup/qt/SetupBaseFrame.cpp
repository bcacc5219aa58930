/*
 * Shared page behaviour: a white background, the stored configuration, navigation forwarded to the
 * host's callback, buttons driven by actions and "xxx" captions filled with the name.
 */
#include "setup/qt/SetupBaseFrame.h"

#include <QAction>
#include <QPalette>
#include <QPushButton>

namespace pb {

TfrSetupBaseFrame::TfrSetupBaseFrame(TSetupServices& services, QWidget* parent)
    : QFrame(parent), services_(services) {
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Without auto-fill the white Window colour of the palette would not be painted.
    setAutoFillBackground(true);
}

bool TfrSetupBaseFrame::SetConfig(const TInstallationConfig& config) {
    config_ = &config;
    return true;
}

void TfrSetupBaseFrame::Navigate(TNavigationRequest request) {
    // With no callback set, the request is dropped.
    if (callback_)
        callback_(request);
}

QPushButton* TfrSetupBaseFrame::MakeButton(QAction* action) {
    auto* button = new QPushButton(action->text(), this);
    // Turning off auto-default means only the button given setDefault answers Enter.
    button->setAutoDefault(false);
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // QAction::changed also fires when the enabled state changes, so the button follows it.
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

QString TfrSetupBaseFrame::FillIn(const QString& caption) const {
    QString text = caption;
    int at = text.indexOf(QStringLiteral("xxx"));
    // With no configuration the caption comes back unchanged. With name "App", "Launch xxx"
    // becomes "Launch App".
    if (at >= 0 && config_)
        text.replace(at, 3, QString::fromStdString(config_->GetName()));
    return text;
}

}  // namespace pb
