#pragma once
// TfmEventList: the events of the selected days, one line each, in four columns (date, start
// and finish time, caption, message). Each line is one text whose columns are separated by
// ";", so a ";" inside a caption or message moves the rest into the next column.
#include "common/FormatSettings.h"
#include "scheduler/DialogRunner.h"
#include "shell/qt/BaseModalForm.h"

class QPushButton;
class QTreeWidget;

namespace pb {

class TSchedulerFilteredEventList;

class TfmEventList : public TfmBaseModalForm {
    Q_OBJECT
public:
    explicit TfmEventList(QWidget* mainWindow = nullptr);

    void FillList(const TSchedulerFilteredEventList& list, const TFormatSettings& format);

    QTreeWidget* lbEventList = nullptr;
    QPushButton* btnOk = nullptr;
};

// The line of one event: "%s;%s-%s;%s;%s" with the start date, start and finish times,
// caption and message.
std::string EventListLine(const class TSchedulerEvent& event, const TFormatSettings& format);

void ShowEventList(const TSchedulerFilteredEventList& list, const TFormatSettings& format,
                   QWidget* mainWindow, const TDialogRunner& runner = {});

}  // namespace pb
