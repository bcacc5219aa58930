/*
 * Builds the Find dialog that edits a TSearchRecord: a text field, two option check boxes, and
 * radio pairs for direction and origin. ShowSearchDialog loads the record into the widgets and
 * runs the dialog through the given runner. It copies the widgets back into the record only when
 * the dialog is accepted, so Cancel leaves the record untouched. Ok refuses an empty text with an
 * error box and keeps the dialog open.
 */
#include "shell/qt/SearchForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/DialogFrame.h"
#include "shell/MessageService.h"

namespace pb {

TfmSearch::TfmSearch(IMessageService& messages, QWidget* mainWindow)
    : TfmBaseModalForm(mainWindow), messages_(messages) {
    setObjectName("fmSearch");
    UseDialogFrame(this);
    setWindowTitle("Find event");
    auto* lcBase = new QVBoxLayout(this);
    auto* label = new QLabel("&Text to find", this);
    edtText = new QLineEdit(this);
    edtText->setObjectName("edtText");
    label->setBuddy(edtText);
    lcBase->addWidget(label);
    lcBase->addWidget(edtText);

    auto* cgOptions = new QGroupBox("Options", this);
    cgOptions->setObjectName("cgOptions");
    auto* options = new QVBoxLayout(cgOptions);
    cbCaseSensitive = new QCheckBox("&Case sensitive", cgOptions);
    cbWholeWords = new QCheckBox("&Whole words only", cgOptions);
    options->addWidget(cbCaseSensitive);
    options->addWidget(cbWholeWords);
    lcBase->addWidget(cgOptions);

    // Each call makes one group box holding two radio buttons, stored through the references.
    // Radio buttons under the same box exclude each other, so each pair has one choice.
    auto radios = [this, lcBase](const char* name, const char* title, const char* first,
                                 const char* second, QRadioButton*& a, QRadioButton*& b) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(name);
        auto* layout = new QVBoxLayout(box);
        a = new QRadioButton(first, box);
        b = new QRadioButton(second, box);
        layout->addWidget(a);
        layout->addWidget(b);
        lcBase->addWidget(box);
    };
    radios("rgDirection", "Direction", "&Forward", "&Backward", rbForward, rbBackward);
    radios("rgOrigin", "Origin", "From current &position", "From &very beginning", rbFromPosition,
           rbFromBeginning);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton("Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    lcBase->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The dialog takes its layout's size and cannot be resized.
    lcBase->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmSearch::SetSearchRecord(const TSearchRecord& record) {
    edtText->setText(QString::fromStdString(record.SearchText));
    // Bit 1 is case sensitivity and bit 2 whole words. A value of 3 checks both boxes. Any higher
    // bits are ignored here and come back as zero from GetSearchRecord.
    cbCaseSensitive->setChecked((record.SearchOptions & 1) != 0);
    cbWholeWords->setChecked((record.SearchOptions & 2) != 0);
    (record.SearchDirection == 1 ? rbBackward : rbForward)->setChecked(true);
    (record.SearchOrigin == 1 ? rbFromBeginning : rbFromPosition)->setChecked(true);
}

TSearchRecord TfmSearch::GetSearchRecord() const {
    TSearchRecord record;
    record.SearchText = edtText->text().toStdString();
    record.SearchOptions = static_cast<std::uint8_t>((cbCaseSensitive->isChecked() ? 1 : 0) |
                                                     (cbWholeWords->isChecked() ? 2 : 0));
    record.SearchDirection = rbBackward->isChecked() ? 1 : 0;
    record.SearchOrigin = rbFromBeginning->isChecked() ? 1 : 0;
    return record;
}

void TfmSearch::btnOkClick() {
    // Only a truly empty text is refused. Text made of spaces is accepted.
    if (edtText->text().isEmpty()) {
        messages_.ShowMessage("Error", "The search string cannot be blank", mkError);
        return;
    }
    accept();
}

bool ShowSearchDialog(TSearchRecord& record, IMessageService& messages, QWidget* mainWindow,
                      const TDialogRunner& runner) {
    TfmSearch dialog(messages, mainWindow);
    dialog.SetSearchRecord(record);
    // A rejected dialog returns before the record is overwritten.
    if (RunDialog(runner, dialog) != QDialog::Accepted)
        return false;
    record = dialog.GetSearchRecord();
    return true;
}

}  // namespace pb
