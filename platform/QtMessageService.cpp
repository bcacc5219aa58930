#include "platform/QtMessageService.h"

#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace pb {

namespace {

QMessageBox::Icon IconOf(TMessageKind kind) {
    switch (kind) {
        case mkInformation:
            return QMessageBox::Information;
        case mkWarning:
            return QMessageBox::Warning;
        case mkError:
            return QMessageBox::Critical;
        case mkQuestion:
            return QMessageBox::Question;
        case mkPlain:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void TQtMessageService::ShowMessage(const std::string& caption, const std::string& text,
                                    TMessageKind kind) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    QMessageBox box(IconOf(kind), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, owner_);
    box.exec();
}

int TQtMessageService::Ask(const std::string& caption, const std::string& text, TMessageKind kind,
                           const std::vector<std::string>& buttons) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    QMessageBox box(IconOf(kind), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, owner_);
    std::vector<QAbstractButton*> added;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const bool last = i + 1 == buttons.size();
        added.push_back(box.addButton(
            QString::fromStdString(buttons[i]),
            last && buttons.size() > 1 ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    if (added.empty())
        added.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(qobject_cast<QPushButton*>(added.front()));
    box.setEscapeButton(added.back());
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i])
            return static_cast<int>(i);
    return static_cast<int>(added.size()) - 1;
}

}  // namespace pb
