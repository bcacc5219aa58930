#pragma once
// TSchedulerReminderForm: the reminder window. It lists the engine's pending reminders with
// their due-in texts and offers Dismiss All, Open Item, Dismiss and Snooze with a choice of
// snooze times. The engine makes it through the factory it is given, shows, flashes,
// rebuilds, closes and frees it (a closed window hides and leaves the engine alone).
//
// Rows never keep a reminder the engine has freed: each row remembers its reminder and that
// reminder's identity, and a row whose reminder is no longer pending (or no longer the same)
// is left alone until the next rebuild.
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <vector>

#include "common/TimerService.h"
#include "reminders/ReminderSnoozeChoices.h"
#include "reminders/SchedulerReminderEventID.h"
#include "reminders/SchedulerReminderWindow.h"
#include "scheduler/DialogRunner.h"
#include "storage/SchedulerControlEventID.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace pb {

class TReminderNotices;
class TSchedulerReminder;

class TSchedulerReminderForm : public QWidget, public ISchedulerReminderWindow {
    Q_OBJECT
public:
    // notices: told of every listing, to announce new reminders on the desktop (may be null).
    explicit TSchedulerReminderForm(TSchedulerReminders& engine,
                                    TReminderNotices* notices = nullptr);
    ~TSchedulerReminderForm() override;

    // Makes this window for an engine, with the notices of the program (may be null; they
    // must outlive the engine's windows).
    static TSchedulerReminderWindowFactory Factory(TReminderNotices* notices = nullptr);
    // Forgets the bounds of the last closed window (the next one is centred again).
    static void ForgetPlacement();

    // ISchedulerReminderWindow
    bool IsShown() const override;
    bool IsApplicationActive() const override;
    void ShowWithoutActivation() override;
    void ShowNormal() override;
    void Flash() override;
    void Close() override;
    bool IsBusy() const override { return FWaiting > 0; }
    void SaveSelection() override;
    void RebuildList() override;
    void ApplyLookAndFeel(const std::any& lookAndFeel) override;

    // The reminders of the selected rows that are still pending, in list order.
    std::vector<TSchedulerReminder*> SelectedReminders() const;
    // The reminder a row shows, or null when it is no longer pending.
    TSchedulerReminder* RowReminder(int row) const;
    int SnoozeBeforeStartCount() const { return FSnoozeChoices.BeforeStartCount; }
    bool CanOpenEvent() const;

    QTreeWidget* lvItems = nullptr;
    QLabel* pbImage = nullptr;
    QLabel* lbEventCaption = nullptr;
    QLabel* lbEventStartTime = nullptr;
    QPushButton* btnDismissAll = nullptr;
    QPushButton* btnOpenItem = nullptr;
    QPushButton* btnDismiss = nullptr;
    QComboBox* cbSnoozeTime = nullptr;
    QPushButton* btnSnooze = nullptr;
    // Runs the custom snooze dialog (modally when empty).
    TDialogRunner DialogRunner;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRow {
        TSchedulerReminder* reminder;
        TSchedulerReminderEventID id;
    };

    bool IsLocked() const;
    void Showing(bool activate);
    void ApplyCaptions();
    void FillItems();
    void UpdateControls();
    void UpdateSelectionInfo();
    void FillSnoozeChoices();
    TDateTime GetSnoozeTime() const;
    int GetImageIndex(const TSchedulerReminder& reminder) const;
    struct TEventImage {
        QPixmap pixmap;
        QIcon icon;
    };
    // The picture for an image index of GetImageIndex, drawn at its first use.
    const TEventImage& EventImage(int index);
    void ButtonClick(int tag);
    void OpenSelected();
    void DismissSelected();
    void SnoozeSelected();
    // The custom snooze time the user gives, or none when the dialog is cancelled or the
    // window went while it was open.
    std::optional<TDateTime> AskCustomSnoozeTime();
    void lvItemsKeyDelete();
    void tmUpdateTimer();
    void PlaceWindow();
    void Detach();
    // The subject shortened with "..." to fit the label.
    QString ShortenedCaption(const QString& caption) const;

    TSchedulerReminders& FEngine;
    TReminderNotices* FNotices;
    std::vector<TRow> FRows;
    std::vector<TSchedulerControlEventID> FSavedSelection;
    bool FSelectionSaved = false;
    TSnoozeChoices FSnoozeChoices;
    TTimerId tmUpdate = 0;
    bool FDestroying = false;
    bool FDetached = false;
    bool FFilling = false;
    TEventImage FEventImages[2];
    // Calls that wait on the user (the custom snooze dialog, the opening of an event).
    int FWaiting = 0;
};

}  // namespace pb
