#include "setup/qt/EULAFrame.h"

#include <QAction>
#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "setup/RichText.h"

namespace pb {

namespace {

// The largest licence text read; a larger file is not a licence.
constexpr qint64 kMaxLicenceSize = 4 << 20;

}  // namespace

TfrEULAFrame::TfrEULAFrame(TSetupServices& services, QWidget* parent)
    : TfrSetupBaseFrame(services, parent) {
    auto* intro =
        new QLabel(QStringLiteral("Please read the following License Agreement carefully."), this);
    reEULA = new QTextEdit(this);
    reEULA->setReadOnly(true);
    reEULA->setFrameShape(QFrame::NoFrame);
    reEULA->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets Tab move on to the buttons instead of being taken as input by the text box.
    reEULA->setTabChangesFocus(true);
    auto* question = new QLabel(
        QStringLiteral("Do you accept all the terms of the preceding License Agreement?"), this);
    aBack = new QAction(QStringLiteral("Back"), this);
    aAccept = new QAction(QStringLiteral("I accept"), this);
    aDontAccept = new QAction(QStringLiteral("I don't accept"), this);
    btnBack = MakeButton(aBack);
    btnNext = MakeButton(aAccept);
    btnCancel = MakeButton(aDontAccept);
    connect(aBack, &QAction::triggered, this, [this] { Navigate(nrBack); });
    connect(aAccept, &QAction::triggered, this, [this] { Navigate(nrNext); });
    connect(aDontAccept, &QAction::triggered, this, [this] { Navigate(nrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(intro);
    // A stretch factor of 1 gives the text box all spare height.
    layout->addWidget(reEULA, 1);
    layout->addWidget(question);
    layout->addLayout(buttons);
}

bool TfrEULAFrame::SetConfig(const TInstallationConfig& config) {
    TfrSetupBaseFrame::SetConfig(config);
    const QString path =
        QString::fromStdString(services_.distributionFolder + "/" + config.GetEULAFile());
    QFile file(path);
    // kMaxLicenceSize is 4 << 20 = 4,194,304 bytes. When the open succeeded but the file is
    // larger, error() is NoError, so the reason shown is "The file is too large".
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLicenceSize) {
        QString reason = file.error() != QFileDevice::NoError
                             ? file.errorString()
                             : QStringLiteral("The file is too large");
        services_.platform.messages.ShowError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason).toStdString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The length is given, so the bytes are copied exactly, zero bytes included.
    const std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The content decides first: even a ".html" file that begins with "{\rtf" is converted as RTF.
    // Otherwise ".html" or ".htm" in any case means HTML, and everything else is plain text; both
    // are decoded as UTF-8.
    if (IsRtfText(text))
        reEULA->setHtml(QString::fromStdString(RtfToHtml(text)));
    else if (path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
             path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive))
        reEULA->setHtml(QString::fromUtf8(bytes));
    else
        reEULA->setPlainText(QString::fromUtf8(bytes));
    return true;
}

void TfrEULAFrame::Activate() {
    reEULA->setFocus();
    btnNext->setDefault(true);
}

}  // namespace pb
