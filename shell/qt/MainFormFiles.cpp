// TfmMain: its settings file, and the data file commands with automatic saving.
#include <QLabel>
#include <QStatusBar>

#include "common/IniFile.h"
#include "shell/AutoSaveTrigger.h"
#include "shell/DataFileKeeper.h"
#include "shell/ErrorReport.h"
#include "shell/ShellSettings.h"
#include "shell/qt/FileDialogs.h"
#include "shell/qt/MainForm.h"
#include "shell/qt/WindowPlacementQt.h"
#include "storage/StorageHistory.h"

namespace pb {

// A placement is decoded only when the settings hold one. FCentrePending is true whenever none was
// applied, so the window is centred now and again when first shown. The view and the scale are set
// before RefreshChecks so that the check marks and the TimeScale submenu match them.
void TfmMain::ApplySettings(const TShellSettings& s) {
    const auto placement =
        s.HasWindowPlacement ? TWindowPlacement::Decode(s.WindowPlacement) : std::nullopt;
    // A record too short to be one, or one off every screen, is not applied: centred.
    FCentrePending = !(placement && ApplyWindowPlacement(*this, *placement));
    if (FCentrePending)
        Centre();
    SetView(s.CurrentView);
    SetTimeScale(s.TimeScale);
    FAutoSave = s.AutoSave;
    FMinimizeOnStart = s.MinimizeOnStart;
    FTray = s.Tray;
    RefreshChecks();
}

// The same fields that ApplySettings reads are written back, along with the file name and the
// window's present placement, encoded as one record.
void TfmMain::SaveSettings() {
    TShellSettings s;
    s.FileName = FFileName;
    s.CurrentView = FCurrentView;
    s.TimeScale = GetTimeScale();
    s.AutoSave = FAutoSave;
    s.MinimizeOnStart = FMinimizeOnStart;
    s.Tray = FTray;
    SaveShellSettings(*FSettings, s, AppPath, ReadWindowPlacement(*this).Encode());
}

// The history is emptied before the load so that no Undo step refers to the events being replaced.
// A failed load comes back as its message rather than as an exception.
std::string TfmMain::LoadDataFile(TDataFilePrefetch* prefetch) {
    FHistory->Clear();
    try {
        FData->LoadAtStart(FFileName, prefetch);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

bool TfmMain::DataFileLoadFailed() const {
    return FData->LoadFailed();
}

// The status line is refreshed afterwards, so a failure of this save shows there, and a later
// success clears it.
void TfmMain::AutoSaveData() {
    FData->AutoSave();
    ShowFileState();
}

void TfmMain::aLoadExecute() {
    const QString name = FDialogs->OpenFileName(this);
    if (name.isEmpty())
        return;
    // This is set before the open, so even an open that throws leaves the next Find Next to
    // rebuild its matches.
    FMatchListStale = true;
    try {
        // A save of the previous file still due would land after the load.
        FAutoSaveTrigger->Cancel();
        // When Open returns false, the window keeps its file name and its Undo steps.
        if (FData->Open(name.toStdString())) {
            FFileName = FData->FileName();
            // The steps belong to the events that were replaced.
            FHistory->Clear();
        }
    } catch (const std::exception& e) {
        ReportError(e);
    }
    ShowFileState();
}

void TfmMain::aSaveExecute() {
    try {
        // As in aLoadExecute, any automatic save still due is cancelled before this save.
        FAutoSaveTrigger->Cancel();
        FData->Save();
    } catch (const std::exception& e) {
        ReportError(e);
    }
    ShowFileState();
}

void TfmMain::aSaveAsExecute() {
    const QString name = FDialogs->SaveFileName(this);
    if (name.isEmpty())
        return;
    // The new name is taken before SaveAs runs, so it stays even when the save throws.
    FFileName = name.toStdString();
    try {
        FAutoSaveTrigger->Cancel();
        FData->SaveAs(FFileName);
    } catch (const std::exception& e) {
        ReportError(e);
    }
    ShowFileState();
}

QString TfmMain::AutoSaveStatus() const {
    return lblFileState->text();
}

// An automatic save problem hides the load note. With neither, the status bar is hidden. The
// tooltip repeats the text for when the label cuts it short.
void TfmMain::ShowFileState() {
    std::string text = FData->AutoSaveProblem();
    if (text.empty())
        text = FData->LoadNote();
    lblFileState->setText(QString::fromStdString(text));
    lblFileState->setToolTip(lblFileState->text());
    statusBar()->setVisible(!text.empty());
}

void TfmMain::ReportError(const std::exception& error) {
    ShowErrorReport(messages_, error.what());
}

}  // namespace pb
