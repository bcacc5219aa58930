#pragma once
// TfmMain: the main window. It owns the event storage ssData and the scheduler control
// scReminder bound to it, and offers every command through its actions (alMain), which feed
// the main menu and the shortcut keys.
#include <QMainWindow>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/EngineContext.h"
#include "find/SearchRecord.h"
#include "reminders/StorageWithReminders.h"

class QAction;
class QLabel;
class QMenu;

namespace pb {

class IMessageService;
class TAutoSaveTrigger;
class TDataFileKeeper;
class TDataFilePrefetch;
class TFileDialogs;
class THelpContents;
class TIniFile;
class TScheduler;
class TSchedulerControlEvent;
class TSchedulerEvent;
class TSchedulerEventList;
class TReminderNotices;
class TSchedulerReminders;
class TSchedulerStorage;
struct TShellSettings;
class TStorageHistory;
class TTimeChangeWatcher;
class TTrayControl;

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // appPath: the program's folder with its trailing separator. The message service shows
    // the window's boxes; context gives clock, timers and format settings. All outlive the
    // window. The data file, when `prefetch` has read it ahead and it is still the same, is
    // not read again.
    TfmMain(const std::string& appPath, IMessageService& messages, const TEngineContext& context,
            TDataFilePrefetch* prefetch = nullptr, QWidget* parent = nullptr);
    ~TfmMain() override;

    // View state: 0 day view, 1 year view; other values are only stored.
    void SetView(int view);
    int CurrentView() const { return FCurrentView; }
    void SetTimeScale(int minutes);
    int GetTimeScale() const;
    // Check marks and the TimeScale submenu from the options, the active view and the scale.
    void RefreshChecks();

    TSchedulerStorage& Storage() const { return *ssData; }
    // The changes made through the window, for Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z).
    TStorageHistory& History() const { return *FHistory; }
    TScheduler& Scheduler() const { return *scReminder; }
    const std::string& FileName() const { return FFileName; }
    bool AutoSave() const { return FAutoSave; }
    bool MinimizeOnStart() const { return FMinimizeOnStart; }
    bool Tray() const { return FTray; }
    bool MatchListStale() const { return FMatchListStale; }
    const TSchedulerEventList& MatchList() const { return *FMatchList; }
    // The settings of the last confirmed Find.
    TSearchRecord& SearchRecord() { return FSearchRecord; }
    // Find (the dialog, then the first match) and Find Next (the next match from the user's
    // position; the dialog when nothing was searched yet).
    void ShowFind();
    void aFindNextExecute();
    void FindNext(bool forced);
    // The events of the selected days in a list dialog.
    void aEventListExecute();
    // Whether the data file failed to load: nothing may then be saved over it unasked.
    bool DataFileLoadFailed() const;
    // Settings in AppPath + "Options.ini": read at creation, written at close.
    void SaveSettings();
    // Backup copy and save of the data file; never reports (the window shows a failure).
    void AutoSaveData();
    void aLoadExecute();
    void aSaveExecute();
    void aSaveAsExecute();
    void aContentsExecute();
    void aAboutExecute();
    // Why the last automatic save failed, as the window shows it; empty when it did not.
    QString AutoSaveStatus() const;
    TDataFileKeeper& DataFile() const { return *FData; }
    TFileDialogs& FileDialogs() const { return *FDialogs; }
    TTrayControl& TrayControl() const { return *FTrayControl; }
    THelpContents& HelpContents() const { return *FHelp; }
    void SetHelpContents(std::unique_ptr<THelpContents> help);
    // Minimising (the system's or the window's own) follows "Place in Tray".
    void MinimizeToTray();
    void RestoreFromTray();
    // The action of a name ("aDayView", "aScale30", ...) and the TimeScale submenu.
    QAction* Action(const std::string& name) const;
    QMenu* TimeScaleMenu() const { return miTimeScale; }

    // File > Import... and File > Export... ask for their file through these (Qt's file
    // dialogs for "iCalendar files (*.ics)" by default; tests answer instead). Given the
    // dialog's caption, they return the chosen file, or an empty text for Cancel.
    std::function<QString(const QString& caption)> ChooseImportFile;
    std::function<QString(const QString& caption)> ChooseExportFile;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The rest of the window's creation, once its widgets exist: the settings read before
    // the load applied, the load's error (empty: none) reported.
    void FormCreate(const TShellSettings& settings, const std::string& loadError);
    void ApplySettings(const TShellSettings& settings);
    // Centres the window, frame included (known once the window exists), on its screen.
    void Centre();
    void CreateActions();
    void CreateMenus();
    QAction* AddAction(const char* name, const QString& caption, const QKeySequence& shortcut);
    // Loads FFileName into the storage (from the prefetch's read when it is still the file);
    // returns the error, empty when none.
    std::string LoadDataFile(TDataFilePrefetch* prefetch);
    void ShowFileState();
    void ReportError(const std::exception& error);
    void ssDataEventInserted();
    void ssDataEventChange();
    void scReminderViewTypeChanged();
    void scReminderLayoutChanged();
    void aScaleExecute(int tag);
    void aNewEventExecute();
    void aGotoDateExecute();
    // The reminder window was shown: it comes to the front. Open Item opens its event in the
    // editor, read-only when the scheduler is.
    void ssDataRemindersShowReminderWindow(TSchedulerReminders& sender);
    void ssDataRemindersOpenEvent(TSchedulerControlEvent& event);
    // Collects the matches of FSearchRecord under the busy cursor.
    void BuildMatchList();
    // Brings the event's day into view and selects its shown copy.
    void ShowFoundEvent(TSchedulerEvent& event);
    // iCalendar import through the storage (one update: the views and the match list hear of
    // it as of any change), and export of every event.
    void aImportExecute();
    void aExportExecute();
    void aUndoExecute();
    void aRedoExecute();
    void RunHistoryStep(const std::function<bool()>& step);
    void UpdateHistoryActions();

    std::string AppPath;
    IMessageService& messages_;
    TEngineContext context_;

    // The reminder windows announce new reminders on the desktop through these; they go
    // after the engine and its windows.
    std::unique_ptr<TReminderNotices> FReminderNotices;
    std::unique_ptr<TStorageWithReminders> ssData;
    // Declared after the storage, so that it leaves first.
    std::unique_ptr<TStorageHistory> FHistory;
    TScheduler* scReminder = nullptr;
    std::map<std::string, QAction*> alMain;
    QMenu* miTimeScale = nullptr;

    std::string FFileName;
    bool FAutoSave = false;
    // Centred again when first shown, with the frame the window system gave it.
    bool FCentrePending = false;
    int FCurrentView = 0;
    bool FMinimizeOnStart = false;
    bool FTray = false;
    bool FMatchListStale = false;
    std::unique_ptr<TSchedulerEventList> FMatchList;
    TSearchRecord FSearchRecord;
    std::unique_ptr<TIniFile> FSettings;
    std::unique_ptr<TDataFileKeeper> FData;
    std::unique_ptr<TAutoSaveTrigger> FAutoSaveTrigger;
    std::unique_ptr<TFileDialogs> FDialogs;
    std::unique_ptr<THelpContents> FHelp;
    TTrayControl* FTrayControl = nullptr;
    TTimeChangeWatcher* FTimeWatcher = nullptr;
    QLabel* lblFileState = nullptr;
};

}  // namespace pb
