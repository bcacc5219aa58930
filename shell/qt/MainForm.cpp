/*
 * Builds and runs the main window. It owns the storage with its reminders, the undo history, the
 * data file keeper, the auto-save trigger and the scheduler control, and wires their callbacks to
 * its handlers. The constructor must read the settings and load the data file before it creates
 * the control and the actions; FormCreate then applies the settings. Every storage change marks
 * the find list stale and, with auto-save on, tells the trigger. Menu commands run through named
 * actions in alMain, and RefreshChecks sets their check marks from the state after each change.
 */
#include "shell/qt/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "common/IniFile.h"
#include "ical/IcalError.h"
#include "ical/IcalExporter.h"
#include "ical/IcalFile.h"
#include "ical/IcalImporter.h"
#include "ical/IcalLimits.h"
#include "ical/IcalUidTable.h"
#include "platform/DBusNotifier.h"
#include "platform/FontWarmUp.h"
#include "platform/TimeChangeWatcher.h"
#include "queries/SchedulerEventList.h"
#include "reminders/SchedulerReminders.h"
#include "reminders/StorageWithReminders.h"
#include "scheduler/EventOperations.h"
#include "scheduler/ReminderNotices.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerReminderForm.h"
#include "shell/AutoSaveTrigger.h"
#include "shell/DataFileKeeper.h"
#include "shell/ErrorReport.h"
#include "shell/MessageService.h"
#include "shell/ShellSettings.h"
#include "shell/qt/AboutForm.h"
#include "shell/qt/FileDialogs.h"
#include "shell/qt/HelpContents.h"
#include "shell/qt/ModalToFront.h"
#include "shell/qt/ProgramIcon.h"
#include "shell/qt/TrayControl.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/StorageHistory.h"
#include "viewcache/SchedulerCachedEventList.h"

namespace pb {

TfmMain::TfmMain(const std::string& appPath, IMessageService& messages,
                 const TEngineContext& context, TDataFilePrefetch* prefetch, QWidget* parent)
    : QMainWindow(parent), AppPath(appPath), messages_(messages), context_(context) {
    setObjectName("fmMain");
    QFont font("Tahoma");
    font.setPointSize(8);
    setFont(font);
    resize(700, 580);
    move(200, 200);

    // The notices come first because the reminder form factory is given a pointer to them.
    FReminderNotices = std::make_unique<TReminderNotices>(std::make_unique<TDBusNotifier>());
    ssData = std::make_unique<TStorageWithReminders>(
        context_, TSchedulerReminderForm::Factory(FReminderNotices.get()));
    ssData->Reminders().DefaultReminder = true;
    FHistory = std::make_unique<TStorageHistory>(*ssData);
    ssData->Reminders().OnShowReminderWindow = [this](TSchedulerReminders& sender) {
        ssDataRemindersShowReminderWindow(sender);
    };
    ssData->Reminders().OnOpenEvent = [this](TSchedulerReminders&, TSchedulerControlEvent& event) {
        ssDataRemindersOpenEvent(event);
    };
    ssData->OnEventInserted = [this](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        ssDataEventInserted();
    };
    ssData->OnEventModified = [this](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        ssDataEventChange();
    };
    // Deletions share the modified handler: both only mark the find list stale and tell the
    // auto-save trigger.
    ssData->OnEventDeleted = ssData->OnEventModified;
    FData = std::make_unique<TDataFileKeeper>(*ssData, *context_.Clock);
    // The callback checks FAutoSave again when it fires, so turning auto-save off after a change
    // stops the save still pending.
    FAutoSaveTrigger = std::make_unique<TAutoSaveTrigger>(*context_.Timers, [this] {
        if (FAutoSave)
            AutoSaveData();
    });
    FDialogs = std::make_unique<TFileDialogs>();
    // The help guide is looked for beside the executable, not in AppPath.
    FHelp = std::make_unique<THelpContents>(
        QCoreApplication::applicationDirPath().toStdString() + "/", messages_);
    FTimeWatcher =
        new TTimeChangeWatcher([this] { ssData->Reminders().SystemTimeChanged(); }, this);
    // The events load before the first widget that measures text, while fontconfig's
    // configuration loads on the thread the program started for it.
    FSettings = std::make_unique<TIniFile>(AppPath + "Options.ini");
    // The settings are read before the data file so that FFileName names the file LoadDataFile
    // opens; a load error is kept and reported by FormCreate once the window exists.
    const TShellSettings settings = LoadShellSettings(*FSettings, AppPath);
    FFileName = settings.FileName;
    const std::string loadError = LoadDataFile(prefetch);
    TFontWarmUp::Wait();
    lblFileState = new QLabel(this);
    lblFileState->setObjectName("lblFileState");
    statusBar()->addWidget(lblFileState, 1);
    // The status bar holds the file state label but starts hidden.
    statusBar()->hide();

    const QString filter = "iCalendar files (*.ics)";
    // The file choosers are members so they can be replaced; both offer only .ics files and return
    // empty on cancel.
    ChooseImportFile = [this, filter](const QString& caption) {
        return QFileDialog::getOpenFileName(this, caption, {}, filter);
    };
    ChooseExportFile = [this, filter](const QString& caption) {
        return QFileDialog::getSaveFileName(this, caption, {}, filter);
    };

    // The control is made only after the data has loaded, and the destructor deletes it explicitly
    // before the storage goes.
    scReminder = new TScheduler(*ssData, context_, this);
    scReminder->setObjectName("scReminder");
    scReminder->SetMessages(&messages_);
    setCentralWidget(scReminder);
    connect(scReminder, &TScheduler::ViewTypeChanged, this,
            [this] { scReminderViewTypeChanged(); });
    connect(scReminder, &TScheduler::LayoutChanged, this, [this] { scReminderLayoutChanged(); });

    CreateActions();
    CreateMenus();
    // UpdateHistoryActions needs the Undo and Redo actions, so it is hooked up only after
    // CreateActions.
    FHistory->OnStepsChanged = [this] { UpdateHistoryActions(); };
    UpdateHistoryActions();
    FormCreate(settings, loadError);
}

TfmMain::~TfmMain() {
    // The reminder window calls back into this window: it goes with the engine's handlers.
    ssData->Reminders().OnShowReminderWindow = nullptr;
    ssData->Reminders().OnOpenEvent = nullptr;
    FHistory->OnStepsChanged = nullptr;
    // A save still due runs before the events go (a close has already saved).
    FAutoSaveTrigger.reset();
    // The control reads the storage until it goes: it goes first.
    delete scReminder;
    scReminder = nullptr;
}

// Registers the action under its object name in alMain; a second action with the same name
// replaces the map entry while staying a child of the window.
QAction* TfmMain::AddAction(const char* name, const QString& caption,
                            const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    alMain[name] = action;
    return action;
}

// Looks the name up without inserting, so an unknown name gives nullptr; the code below indexes
// alMain directly, only with names CreateActions has added.
QAction* TfmMain::Action(const std::string& name) const {
    auto it = alMain.find(name);
    return it == alMain.end() ? nullptr : it->second;
}

void TfmMain::CreateActions() {
    connect(AddAction("aLoad", "&Open...", QKeySequence("Ctrl+O")), &QAction::triggered, this,
            [this] { aLoadExecute(); });
    connect(AddAction("aSave", "&Save", QKeySequence("Ctrl+S")), &QAction::triggered, this,
            [this] { aSaveExecute(); });
    connect(AddAction("aSaveAs", "Save &As...", {}), &QAction::triggered, this,
            [this] { aSaveAsExecute(); });
    connect(AddAction("aImport", "&Import...", {}), &QAction::triggered, this,
            [this] { aImportExecute(); });
    connect(AddAction("aExport", "Ex&port...", {}), &QAction::triggered, this,
            [this] { aExportExecute(); });
    connect(AddAction("aExit", "&Exit", {}), &QAction::triggered, this, [this] { close(); });
    QAction* day = AddAction("aDayView", "&Day View", {});
    day->setCheckable(true);
    // A checkable action flips its mark when triggered: the marks are set again from the state.
    connect(day, &QAction::triggered, this, [this] {
        SetView(0);
        RefreshChecks();
    });
    QAction* year = AddAction("aYearView", "&Year View", {});
    year->setCheckable(true);
    connect(year, &QAction::triggered, this, [this] {
        SetView(1);
        RefreshChecks();
    });
    // Each scale action carries its minute count as data, which RefreshChecks compares with the
    // control's time scale to place the check mark.
    const struct {
        const char* name;
        const char* caption;
        int tag;
    } scales[] = {{"aScale60", "&60 Minutes", 60}, {"aScale30", "&30 Minutes", 30},
                  {"sScale15", "&15 Minutes", 15}, {"aScale10", "&10 Minutes", 10},
                  {"aScale6", "&6 Minutes", 6},    {"aScale5", "&5 Minutes", 5}};
    for (const auto& s : scales) {
        QAction* a = AddAction(s.name, s.caption, {});
        a->setCheckable(true);
        a->setData(s.tag);
        const int tag = s.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            aScaleExecute(tag);
            RefreshChecks();
        });
    }
    connect(AddAction("aEventList", "Today Event &List", QKeySequence("Ctrl+E")),
            &QAction::triggered, this, [this] { aEventListExecute(); });
    connect(AddAction("aUndo", "&Undo", QKeySequence("Ctrl+Z")), &QAction::triggered, this,
            [this] { aUndoExecute(); });
    connect(AddAction("aRedo", "&Redo", QKeySequence("Ctrl+Shift+Z")), &QAction::triggered, this,
            [this] { aRedoExecute(); });
    connect(AddAction("aNewEvent", "&New Event...", QKeySequence("Ctrl+N")), &QAction::triggered,
            this, [this] { aNewEventExecute(); });
    connect(AddAction("aFind", "&Find...", QKeySequence("Ctrl+F")), &QAction::triggered, this,
            [this] { ShowFind(); });
    connect(AddAction("aFindNext", "Find &Next", QKeySequence("F3")), &QAction::triggered, this,
            [this] { aFindNextExecute(); });
    connect(AddAction("aGotoDate", "&Goto Date...", QKeySequence("Ctrl+G")), &QAction::triggered,
            this, [this] { aGotoDateExecute(); });
    // Each option action toggles its flag through a member pointer; its mark then follows the flag
    // in RefreshChecks.
    const struct {
        const char* name;
        const char* caption;
        bool TfmMain::*flag;
    } options[] = {{"aAutosave", "&Auto Save", &TfmMain::FAutoSave},
                   {"aMinimizeOnStart", "&Minimize on Start", &TfmMain::FMinimizeOnStart},
                   {"aTray", "&Place in Tray", &TfmMain::FTray}};
    for (const auto& o : options) {
        QAction* a = AddAction(o.name, o.caption, {});
        a->setCheckable(true);
        bool TfmMain::*flag = o.flag;
        connect(a, &QAction::triggered, this, [this, flag] {
            this->*flag = !(this->*flag);
            RefreshChecks();
        });
    }
    connect(AddAction("aContents", "&Help Contents", {}), &QAction::triggered, this,
            [this] { aContentsExecute(); });
    connect(AddAction("aAbout", "&About...", {}), &QAction::triggered, this,
            [this] { aAboutExecute(); });
}

// The menus only add actions already in alMain, so CreateActions must run first; the time scale
// submenu is kept in miTimeScale so RefreshChecks can reach its actions.
void TfmMain::CreateMenus() {
    QMenuBar* mmMain = menuBar();
    mmMain->setObjectName("mmMain");
    QMenu* file = mmMain->addMenu("&File");
    file->setObjectName("miFile");
    file->addAction(alMain["aLoad"]);
    file->addAction(alMain["aSave"]);
    file->addAction(alMain["aSaveAs"]);
    file->addSeparator();
    file->addAction(alMain["aImport"]);
    file->addAction(alMain["aExport"]);
    file->addSeparator();
    file->addAction(alMain["aExit"]);
    QMenu* view = mmMain->addMenu("&View");
    view->setObjectName("miView");
    view->addAction(alMain["aDayView"]);
    view->addAction(alMain["aYearView"]);
    miTimeScale = view->addMenu("&TimeScale");
    miTimeScale->setObjectName("miTimeScale");
    for (const char* name : {"aScale60", "aScale30", "sScale15", "aScale10", "aScale6", "aScale5"})
        miTimeScale->addAction(alMain[name]);
    view->addSeparator();
    view->addAction(alMain["aEventList"]);
    QMenu* edit = mmMain->addMenu("&Edit");
    edit->setObjectName("miEdit");
    edit->addAction(alMain["aUndo"]);
    edit->addAction(alMain["aRedo"]);
    edit->addSeparator();
    edit->addAction(alMain["aNewEvent"]);
    edit->addSeparator();
    edit->addAction(alMain["aFind"]);
    edit->addAction(alMain["aFindNext"]);
    edit->addSeparator();
    edit->addAction(alMain["aGotoDate"]);
    QMenu* options = mmMain->addMenu("&Options");
    options->setObjectName("miOptions");
    options->addAction(alMain["aAutosave"]);
    options->addAction(alMain["aMinimizeOnStart"]);
    options->addAction(alMain["aTray"]);
    QMenu* help = mmMain->addMenu("&Help");
    help->setObjectName("miHelp");
    help->addAction(alMain["aContents"]);
    help->addSeparator();
    help->addAction(alMain["aAbout"]);
}

// Runs at the end of the constructor with the settings already read; TModalToFront is parented to
// the window, so Qt frees it.
void TfmMain::FormCreate(const TShellSettings& settings, const std::string& loadError) {
    setWindowTitle("Pocketbell");
    setWindowIcon(ProgramIcon());
    FTrayControl = new TTrayControl(*this);
    new TModalToFront(this);
    ApplySettings(settings);
    if (!loadError.empty())
        // The storage stays empty and the file as it is: no save goes over it unasked.
        ShowErrorReport(messages_, loadError);
    ShowFileState();
    if (FMinimizeOnStart)
        // Runs once the message loop runs, on the shown window.
        QTimer::singleShot(0, this, [this] { showMinimized(); });
    // The find list starts empty and stale, so the first search builds it.
    FMatchListStale = true;
    FMatchList = std::make_unique<TSchedulerEventList>();
}

// Falls back to the primary screen when the window has none yet; with no screen at all the window
// stays where it is.
void TfmMain::Centre() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is as large as the window until the window system has made one.
    const QSize frame = frameGeometry().size();
    // Equal margins (QRect::center rounds down), and on a screen smaller than the window its
    // title bar stays reachable.
    const QRect centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, area);
    // For example, a 900-pixel-high frame on a 768-pixel-high area gives a centred top 66 pixels
    // above the area, which is raised to the area's top.
    move(std::max(centred.left(), area.left()), std::max(centred.top(), area.top()));
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The flag is cleared at once, so later shows keep the user's position.
    if (FCentrePending) {
        FCentrePending = false;
        Centre();
    }
}

void TfmMain::closeEvent(QCloseEvent* event) {
    // Cancelling first keeps the pending auto-save from running again after the close has saved.
    FAutoSaveTrigger->Cancel();
    if (FAutoSave)
        AutoSaveData();
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        // The settings are lost, the events are not: the window still closes.
        ReportError(e);
    }
    event->accept();
    // The program ends with its main window: an open reminder window would keep it running
    // with nothing but that window (its reminders stay in the data file).
    ssData->Reminders().CloseReminderWindow();
}

void TfmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Only the change into the minimized state moves the window to the tray; further state changes
    // while it is minimized do not.
    if (isMinimized() && !(change->oldState() & Qt::WindowMinimized))
        MinimizeToTray();
}

// The current tray option is passed each time, so a change in the Options menu counts from the
// next minimize.
void TfmMain::MinimizeToTray() {
    FTrayControl->MinimizeToTray(FTray);
}

void TfmMain::RestoreFromTray() {
    FTrayControl->RestoreFromTray();
}

// Inserts need the same work as other changes: the find list must be rebuilt and, with auto-save
// on, the trigger is told.
void TfmMain::ssDataEventInserted() {
    FMatchListStale = true;
    if (FAutoSave)
        FAutoSaveTrigger->Changed();
}

void TfmMain::ssDataEventChange() {
    FMatchListStale = true;
    if (FAutoSave)
        FAutoSaveTrigger->Changed();
}

void TfmMain::aUndoExecute() {
    RunHistoryStep([this] { return FHistory->Undo(); });
}

void TfmMain::aRedoExecute() {
    RunHistoryStep([this] { return FHistory->Redo(); });
}

// Runs at every change of the history's steps and once at construction, so the Edit menu items
// follow CanUndo and CanRedo.
void TfmMain::UpdateHistoryActions() {
    alMain["aUndo"]->setEnabled(FHistory->CanUndo());
    alMain["aRedo"]->setEnabled(FHistory->CanRedo());
}

// The step returns whether it changed anything, and only then does the bookkeeping of a storage
// change run; a failure is reported and the window stays usable.
void TfmMain::RunHistoryStep(const std::function<bool()>& step) {
    // A drag or an open dialog owns the shown events until it ends.
    if (scReminder->Events().ClonesPresent())
        return;
    try {
        // The rows change under the storage's notifications: saving and the find list hear
        // of it here, as of any change.
        if (step())
            ssDataEventChange();
    } catch (const std::exception& e) {
        ReportError(e);
    }
}

// Replaces the help command, as tests do with their own services; the earlier one is freed.
void TfmMain::SetHelpContents(std::unique_ptr<THelpContents> help) {
    FHelp = std::move(help);
}

void TfmMain::aContentsExecute() {
    FHelp->Execute();
}

void TfmMain::aAboutExecute() {
    ShowAbout(this);
}

void TfmMain::aNewEventExecute() {
    scReminder->Operations().NewEventAtSelection();
}

void TfmMain::aGotoDateExecute() {
    scReminder->Operations().GoToDateDialog();
}

// Reads the whole iCalendar file and plans the import before the storage is touched; the UID
// table, whose file name follows from the data file's name, is loaded, used by ApplyIcalImport and
// saved again.
void TfmMain::aImportExecute() {
    const QString chosen = ChooseImportFile ? ChooseImportFile("Import") : QString();
    if (chosen.isEmpty())
        return;
    const std::string name = chosen.toStdString();
    try {
        TIcalImportOptions options;
        // Without format settings the week starts on Sunday, and without a clock Now is 0.
        options.WeekStart = context_.Format ? context_.Format->StartOfWeek : dSunday;
        options.Now = context_.Clock ? context_.Clock->Now() : 0;
        options.HorizonDays = kIcalDefaultHorizonDays;
        const TIcalImportPlan plan = PlanIcalImport(ReadIcalFile(name), options);
        const std::string uidFile = TIcalUidTable::FileNameFor(FFileName);
        TIcalUidTable uids;
        uids.Load(uidFile);
        const TIcalImportResult result = ApplyIcalImport(*ssData, uids, plan, false);
        uids.Save(uidFile);
        std::string text = std::to_string(result.Added) + " events added, " +
                           std::to_string(result.Updated) + " updated.";
        for (const std::string& note : plan.Notes)
            text += "\n" + note;
        // Any note from the plan turns the summary into a warning; for example 3 added, 1 updated
        // and one note gives "3 events added, 1 updated." followed by the note on a second line.
        messages_.ShowMessage("Pocketbell", text, plan.Notes.empty() ? mkInformation : mkWarning);
    } catch (const std::exception& e) {
        // Nothing was imported: the storage keeps its events.
        messages_.ShowMessage("Pocketbell", name + ": " + e.what() + "\nNothing was imported.",
                              mkError);
    }
}

// Uses the same UID table as the import, pruned against the storage, and sets ExpandUntil to
// today's date plus kIcalDefaultHorizonDays.
void TfmMain::aExportExecute() {
    const QString chosen = ChooseExportFile ? ChooseExportFile("Export") : QString();
    if (chosen.isEmpty())
        return;
    const std::string name = chosen.toStdString();
    try {
        TIcalUidTable uids;
        uids.Load(TIcalUidTable::FileNameFor(FFileName));
        uids.Prune(*ssData);
        TIcalExportOptions options;
        options.Uids = &uids;
        options.ExpandUntil = IncDateTime(DateOf(context_.Clock ? context_.Clock->Now() : 0),
                                          kIcalDefaultHorizonDays);
        const TIcalExportResult result = ExportIcal(*ssData, options);
        std::string warning = WriteIcalFile(name, result.Text);
        // The write's own warning comes first, then each note on its own line; a newline goes only
        // between texts, so an empty write warning with one note shows just that note, and nothing
        // shows when both are empty.
        for (const std::string& note : result.Notes)
            warning += (warning.empty() ? "" : "\n") + note;
        if (!warning.empty())
            messages_.ShowMessage("Pocketbell", warning, mkWarning);
    } catch (const std::exception& e) {
        messages_.ShowMessage("Pocketbell", e.what(), mkError);
    }
}

// 0 selects the day view and 1 the year view; the control is switched only when it shows another
// view, and any other value only changes FCurrentView.
void TfmMain::SetView(int view) {
    FCurrentView = view;
    if (view == 0 && scReminder->ActiveView() != svDay)
        scReminder->SetActiveView(svDay);
    else if (view == 1 && scReminder->ActiveView() != svYear)
        scReminder->SetActiveView(svYear);
}

void TfmMain::scReminderViewTypeChanged() {
    // Every view other than the year view is stored as 0.
    FCurrentView = scReminder->ActiveView() == svYear ? 1 : 0;
    RefreshChecks();
}

void TfmMain::scReminderLayoutChanged() {
    RefreshChecks();
}

void TfmMain::SetTimeScale(int minutes) {
    scReminder->SetTimeScale(minutes);
}

int TfmMain::GetTimeScale() const {
    return scReminder->TimeScale();
}

// The tag is the scale's minute count, as set in CreateActions.
void TfmMain::aScaleExecute(int tag) {
    SetTimeScale(tag);
}

// Returns while alMain is still empty, so calls before CreateActions do nothing; the time scale
// submenu is enabled only in the day view.
void TfmMain::RefreshChecks() {
    if (alMain.empty())
        return;
    alMain["aTray"]->setChecked(FTray);
    alMain["aAutosave"]->setChecked(FAutoSave);
    alMain["aMinimizeOnStart"]->setChecked(FMinimizeOnStart);
    alMain["aDayView"]->setChecked(scReminder->ActiveView() == svDay);
    alMain["aYearView"]->setChecked(scReminder->ActiveView() == svYear);
    miTimeScale->setEnabled(scReminder->ActiveView() == svDay);
    const int scale = GetTimeScale();
    for (QAction* a : miTimeScale->actions())
        a->setChecked(a->data().toInt() == scale);
}

}  // namespace pb

namespace pb {

// Nothing happens when the reminder window is not a QWidget.
void TfmMain::ssDataRemindersShowReminderWindow(TSchedulerReminders& sender) {
    // Above the other programs' windows without staying there, whatever the main window's
    // state; the main window stays as it is.
    if (auto* window = dynamic_cast<QWidget*>(sender.ReminderWindow()))
        window->raise();
}

// Hands the event chosen in the reminder window to the control's operations, with true as the
// second argument.
void TfmMain::ssDataRemindersOpenEvent(TSchedulerControlEvent& event) {
    scReminder->Operations().OpenEvent(event, true);
}

}  // namespace pb
