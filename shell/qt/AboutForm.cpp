/*
 * Builds the About box and the targets of its two links. The constructor lays out the picture
 * beside a column of labels, links and a rule, with the Ok button below. InitAbout must run
 * afterwards to fill in the title and texts. ShowAbout does both and runs the box modally on the
 * stack, so it is freed when exec returns.
 */
#include "shell/qt/AboutForm.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/DialogFrame.h"
#include "shell/qt/ProgramIcon.h"

namespace pb {

namespace {

// Makes a label whose whole text is one anchor; the encoded URL and the caption are both
// HTML-escaped, so quotes or angle brackets in them cannot break the markup.
QLabel* Link(QWidget* parent, const QUrl& url, const QString& text) {
    auto* label = new QLabel(
        QString("<a href=\"%1\">%2</a>")
            .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped(), text.toHtmlEscaped()),
        parent);
    // Opens on a single click in the desktop's browser or mail program; never takes the focus.
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

}  // namespace

// An empty folder falls back to the running program's folder plus a trailing '/', so the guide is
// looked for as help/index.html beside the executable; a given folder must already end with '/'.
QUrl MakerPageUrl(const QString& programFolder) {
    const QString folder =
        programFolder.isEmpty() ? QCoreApplication::applicationDirPath() + "/" : programFolder;
    return QUrl::fromLocalFile(folder + "help/index.html");
}

// Without PB_SUPPORT_MAIL the path stays empty, giving a mailto URL that carries only the subject.
QUrl SupportMailUrl() {
#ifdef PB_SUPPORT_MAIL
    const QString address = QStringLiteral(PB_SUPPORT_MAIL);
#else
    const QString address;
#endif
    QUrl url;
    url.setScheme("mailto");
    url.setPath(address);
    url.setQuery("subject=Pocketbell 1.0");
    return url;
}

// Every widget is parented to the dialog and the layouts reach it through the outer QVBoxLayout,
// so Qt frees them with the box; the fixed size constraint keeps the dialog at its layout's size.
TfmAbout::TfmAbout(QWidget* mainWindow, const QString& programFolder)
    : TfmBaseModalForm(mainWindow) {
    setObjectName("fmAbout");
    UseDialogFrame(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* lcBase = new QHBoxLayout;
    lcBase->setObjectName("lcBase");
    auto* Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(ProgramPicture());
    Image1->setFixedSize(100, 100);
    lcBase->addWidget(Image1, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    lblProductName = new QLabel(this);
    lblProductName->setObjectName("lblProductName");
    QFont big = font();
    big.setPixelSize(21);
    lblProductName->setFont(big);
    lblProductVersion = new QLabel(this);
    lblProductVersion->setObjectName("lblProductVersion");
    lblMaker = new QLabel(this);
    lblMaker->setObjectName("lblMaker");
    HyperLinkEdit1 = Link(this, MakerPageUrl(programFolder), kMakerPageText);
    HyperLinkEdit1->setObjectName("HyperLinkEdit1");
    HyperLinkEdit2 = Link(this, SupportMailUrl(), kMailText);
    HyperLinkEdit2->setObjectName("HyperLinkEdit2");
    auto* Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    for (QWidget* w : std::initializer_list<QWidget*>{lblProductName, lblProductVersion, lblMaker,
                                                      HyperLinkEdit1, HyperLinkEdit2, Bevel1})
        texts->addWidget(w);
    lcBase->addLayout(texts);
    btnOk = new QPushButton("Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* all = new QVBoxLayout(this);
    all->addLayout(lcBase);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);
}

// The texts are set only here, after construction; adjustSize then fits the box to them.
void TfmAbout::InitAbout() {
    setWindowTitle("About Pocketbell");
    lblProductName->setText("Pocketbell");
    lblProductVersion->setText("Version: 1.0");
    lblMaker->setText(QString::fromUtf8(kMakerLine));
    adjustSize();
}

// No folder is passed, so the guide link points beside the running program.
void ShowAbout(QWidget* mainWindow) {
    TfmAbout about(mainWindow);
    about.InitAbout();
    about.exec();
}

}  // namespace pb
