#include "shell/qt/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <filesystem>

#include "queries/SchedulerEventList.h"
#include "reminders/SchedulerReminders.h"
#include "reminders/StorageWithReminders.h"
#include "scheduler/Scheduler.h"
#include "shell/MessageService.h"
#include "storage/SchedulerStorage.h"

namespace pb {

TfmMain::TfmMain(const std::string& appPath, IMessageService& messages,
                 const TEngineContext& context, QWidget* parent)
    : QMainWindow(parent), AppPath(appPath), messages_(messages), context_(context) {
    setObjectName("fmMain");
    QFont font("Tahoma");
    font.setPointSize(8);
    setFont(font);
    resize(700, 580);
    move(200, 200);

    ssData = std::make_unique<TStorageWithReminders>(context_);
    ssData->Reminders().DefaultReminder = true;
    ssData->OnEventInserted = [this](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        ssDataEventInserted();
    };
    ssData->OnEventModified = [this](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        ssDataEventChange();
    };
    ssData->OnEventDeleted = ssData->OnEventModified;

    scReminder = new TScheduler(*ssData, context_, this);
    scReminder->setObjectName("scReminder");
    setCentralWidget(scReminder);
    connect(scReminder, &TScheduler::ViewTypeChanged, this,
            [this] { scReminderViewTypeChanged(); });
    connect(scReminder, &TScheduler::LayoutChanged, this, [this] { scReminderLayoutChanged(); });

    CreateActions();
    CreateMenus();
    FormCreate();
}

TfmMain::~TfmMain() {
    // The control reads the storage until it goes: it goes first.
    delete scReminder;
    scReminder = nullptr;
}

QAction* TfmMain::AddAction(const char* name, const QString& caption,
                            const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    alMain[name] = action;
    return action;
}

QAction* TfmMain::Action(const std::string& name) const {
    auto it = alMain.find(name);
    return it == alMain.end() ? nullptr : it->second;
}

void TfmMain::CreateActions() {
    AddAction("aLoad", "&Open...", QKeySequence("Ctrl+O"));
    AddAction("aSave", "&Save", QKeySequence("Ctrl+S"));
    AddAction("aSaveAs", "Save &As...", {});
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
    AddAction("aEventList", "Today Event &List", QKeySequence("Ctrl+E"));
    AddAction("aNewEvent", "&New Event...", QKeySequence("Ctrl+N"));
    AddAction("aFind", "&Find...", QKeySequence("Ctrl+F"));
    AddAction("aFindNext", "Find &Next", QKeySequence("F3"));
    AddAction("aGotoDate", "&Goto Date...", QKeySequence("Ctrl+G"));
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
    AddAction("aContents", "&Help Contents", {});
    AddAction("aAbout", "&About...", {});
    // Commands whose dialogs and services come with the settings, finding, editing and help
    // parts of the program stay disabled until those parts are connected.
    for (const char* name : {"aLoad", "aSave", "aSaveAs", "aEventList", "aNewEvent", "aFind",
                             "aFindNext", "aGotoDate", "aContents", "aAbout"})
        alMain[name]->setEnabled(false);
}

void TfmMain::CreateMenus() {
    QMenuBar* mmMain = menuBar();
    mmMain->setObjectName("mmMain");
    QMenu* file = mmMain->addMenu("&File");
    file->setObjectName("miFile");
    file->addAction(alMain["aLoad"]);
    file->addAction(alMain["aSave"]);
    file->addAction(alMain["aSaveAs"]);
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

void TfmMain::FormCreate() {
    setWindowTitle("Pocketbell");
    // Without saved settings: centred, day view, 30-minute scale, Auto Save and Place in
    // Tray on, Minimize on Start off.
    FFileName = AppPath + "PocketbellData.dat";
    FAutoSave = true;
    FTray = true;
    FMinimizeOnStart = false;
    FCentrePending = true;
    Centre();
    SetView(0);
    SetTimeScale(30);
    RefreshChecks();
    LoadDataFile();
    FMatchListStale = true;
    FMatchList = std::make_unique<TSchedulerEventList>();
}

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
    move(std::max(centred.left(), area.left()), std::max(centred.top(), area.top()));
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FCentrePending) {
        FCentrePending = false;
        Centre();
    }
}

void TfmMain::LoadDataFile() {
    std::error_code error;
    if (!std::filesystem::exists(FFileName, error))
        return;
    try {
        ssData->LoadFromFile(FFileName);
    } catch (const std::exception& e) {
        // The storage keeps its previous (empty) content; the file stays as it is.
        FLoadFailed = true;
        messages_.ShowMessage("Pocketbell", e.what(), mkError);
    }
}

void TfmMain::closeEvent(QCloseEvent* event) {
    // Saving on close and the settings file come with the settings part; closing always
    // ends the program.
    event->accept();
}

void TfmMain::ssDataEventInserted() {
    FMatchListStale = true;
}

void TfmMain::ssDataEventChange() {
    FMatchListStale = true;
}

void TfmMain::SetView(int view) {
    FCurrentView = view;
    if (view == 0 && scReminder->ActiveView() != svDay)
        scReminder->SetActiveView(svDay);
    else if (view == 1 && scReminder->ActiveView() != svYear)
        scReminder->SetActiveView(svYear);
}

void TfmMain::scReminderViewTypeChanged() {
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

void TfmMain::aScaleExecute(int tag) {
    SetTimeScale(tag);
}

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
