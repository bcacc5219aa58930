/*
 * Fills and shows the event list dialog. FillList clears the tree, then turns each event of the
 * filtered list into one text with EventListLine and splits it on ';' into the four columns.
 * ShowEventList builds the dialog on the stack, fills it and hands it to RunDialog with the given
 * runner.
 */
#include "shell/qt/EventListForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/DateTimeFormat.h"
#include "platform/DialogFrame.h"
#include "queries/SchedulerFilteredEventList.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"

namespace pb {

TfmEventList::TfmEventList(QWidget* mainWindow) : TfmBaseModalForm(mainWindow) {
    setObjectName("fmEventList");
    setWindowTitle("Event List");
    UseDialogFrame(this);
    resize(518, 525);
    auto* lcBase = new QVBoxLayout(this);
    lbEventList = new QTreeWidget(this);
    lbEventList->setObjectName("lbEventList");
    lbEventList->setRootIsDecorated(false);
    lbEventList->setWordWrap(true);
    lbEventList->setColumnCount(4);
    lbEventList->setHeaderLabels({"Date", "Time", "Caption", "Message"});
    lbEventList->setColumnWidth(0, 60);
    lbEventList->setColumnWidth(1, 100);
    lbEventList->setColumnWidth(2, 100);
    lbEventList->header()->setStretchLastSection(true);
    lcBase->addWidget(lbEventList, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnOk = new QPushButton("Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    row->addWidget(btnOk);
    lcBase->addLayout(row);
    connect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
}

// Only the start's date is shown, with both times in the long time format; for example, if the
// formats give "3/5" and "9:00:00", an event until 10:00:00 with caption Call and message Bob
// gives "3/5;9:00:00-10:00:00;Call;Bob".
std::string EventListLine(const TSchedulerEvent& event, const TFormatSettings& format) {
    return FormatDateTime(format.ShortDateFormat, event.Start(), format) + ";" +
           FormatDateTime(format.LongTimeFormat, event.Start(), format) + "-" +
           FormatDateTime(format.LongTimeFormat, event.Finish(), format) + ";" + event.Caption() +
           ";" + event.Message();
}

void TfmEventList::FillList(const TSchedulerFilteredEventList& list,
                            const TFormatSettings& format) {
    lbEventList->clear();
    for (int i = 0; i < list.Count(); ++i) {
        const QStringList columns =
            QString::fromStdString(EventListLine(*list.Items(i), format)).split(';');
        auto* item = new QTreeWidgetItem;
        // Pieces past the fourth are dropped, and a line with fewer pieces leaves the later
        // columns empty.
        for (int c = 0; c < 4 && c < columns.size(); ++c)
            item->setText(c, columns[c]);
        lbEventList->addTopLevelItem(item);
    }
}

void ShowEventList(const TSchedulerFilteredEventList& list, const TFormatSettings& format,
                   QWidget* mainWindow, const TDialogRunner& runner) {
    TfmEventList dialog(mainWindow);
    dialog.FillList(list, format);
    RunDialog(runner, dialog);
}

}  // namespace pb
