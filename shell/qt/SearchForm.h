#pragma once
// TfmSearch: the Find dialog. It edits one TSearchRecord; only a confirmed dialog changes the
// caller's record.
#include "find/SearchRecord.h"
#include "scheduler/DialogRunner.h"
#include "shell/qt/BaseModalForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pb {

class IMessageService;

class TfmSearch : public TfmBaseModalForm {
    Q_OBJECT
public:
    TfmSearch(IMessageService& messages, QWidget* mainWindow = nullptr);

    void SetSearchRecord(const TSearchRecord& record);
    TSearchRecord GetSearchRecord() const;

    QLineEdit* edtText = nullptr;
    QCheckBox* cbCaseSensitive = nullptr;
    QCheckBox* cbWholeWords = nullptr;
    QRadioButton* rbForward = nullptr;
    QRadioButton* rbBackward = nullptr;
    QRadioButton* rbFromPosition = nullptr;
    QRadioButton* rbFromBeginning = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Refuses an empty text with a message and keeps the dialog open.
    void btnOkClick();

private:
    IMessageService& messages_;
};

// Runs the dialog on the record; true when confirmed (only then is the record replaced).
bool ShowSearchDialog(TSearchRecord& record, IMessageService& messages, QWidget* mainWindow,
                      const TDialogRunner& runner = {});

}  // namespace pb
