/*
 * Implements the reminder window as a fixed-size Qt form over a reminder engine. FillItems copies
 * the engine's pending reminders into list rows and keeps FRows, a parallel record of each
 * reminder pointer and its identity. RowReminder and SelectedReminders check those records against
 * the engine before any action, so stale rows are skipped. The buttons, a key filter and a
 * 30-second refresh timer act on the selection through the engine and the reminders' Dismiss and
 * Snooze. Showing places, fills and shows the window and starts the timer; closeEvent saves the
 * position and tells the engine, and Detach stops the timer and leaves the engine, after which the
 * FDetached checks stop further use.
 */
#include "scheduler/SchedulerReminderForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <optional>
#include <unordered_set>

#include "common/DateTimeFormat.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminders.h"
#include "scheduler/CustomSnoozeForm.h"
#include "scheduler/ReminderNotices.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

// Interval handed to the timer service for rewriting the "Due in" column: 30 seconds.
constexpr std::int64_t kRefreshMs = 30000;

// Where the last reminder window was when it closed, for as long as the program runs.
std::optional<QRect>& LastBounds() {
    // A function-local static shared by every form: closeEvent fills it, ForgetPlacement empties
    // it, and PlaceWindow reads only its top-left corner.
    static std::optional<QRect> bounds;
    return bounds;
}

// The two event icons: a calendar page, and the page with a circular arrow for a series.
QPixmap DrawEventIcon(int index) {
    QPixmap pixmap(16, 16);
    // Transparent, so the list and the pbImage label show their own background around the page.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    // Only index 3, GetImageIndex's value for a series, gets the arrow; any other index draws the
    // plain page.
    if (index == 3) {
        p.setPen(QPen(QColor(30, 90, 200), 1.5));
        p.setBrush(Qt::NoBrush);
        // Qt arcs take sixteenths of a degree: this one starts at 30° and sweeps 280°, leaving a
        // 50° gap beside the short line drawn next.
        p.drawArc(QRectF(5, 7, 7, 6), 30 * 16, 280 * 16);
        p.drawLine(QPointF(11.5, 7), QPointF(11.5, 9.5));
    }
    return pixmap;
}

}  // namespace

// The window has no parent widget; the flags give a title bar with system menu, minimize and close
// buttons, and no maximize button.
TSchedulerReminderForm::TSchedulerReminderForm(TSchedulerReminders& engine,
                                               TReminderNotices* notices)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      FEngine(engine),
      FNotices(notices) {
    setObjectName("fmReminders");
    // The window comes and goes while the main window may sit in the tray: its closing must
    // not count as the program's last window closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font("Tahoma");
    font.setPointSize(8);
    setFont(font);
    // Every child sits at fixed pixel coordinates, so the window size is fixed to match.
    setFixedSize(456, 294);
    setWindowIcon(QIcon(":/pocketbell/Pocketbell.png"));

    pbImage = new QLabel(this);
    pbImage->setObjectName("pbImage");
    pbImage->setGeometry(10, 10, 16, 16);
    // Hidden until UpdateControls has a selection to show.
    pbImage->hide();
    lbEventCaption = new QLabel(this);
    lbEventCaption->setObjectName("lbEventCaption");
    lbEventCaption->setGeometry(32, 10, 409, 15);
    lbEventStartTime = new QLabel(this);
    lbEventStartTime->setObjectName("lbEventStartTime");
    lbEventStartTime->setGeometry(32, 32, 409, 15);

    lvItems = new QTreeWidget(this);
    lvItems->setObjectName("lvItems");
    lvItems->setGeometry(9, 76, 437, 129);
    lvItems->setColumnCount(2);
    lvItems->setRootIsDecorated(false);
    lvItems->setUniformRowHeights(true);
    lvItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvItems->header()->setSectionsClickable(false);
    lvItems->header()->setSectionsMovable(false);
    lvItems->setColumnWidth(0, 290);
    lvItems->setColumnWidth(1, 120);

    // Each button carries its tag as a "Tag" property and in its click lambda. Buttons start
    // disabled until UpdateControls enables them. autoDefault is off, so Enter is left to
    // eventFilter.
    auto button = [this](const char* name, int x, int y, int tag) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setGeometry(x, y, 90, 23);
        b->setProperty("Tag", tag);
        b->setEnabled(false);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
        return b;
    };
    btnDismissAll = button("btnDismissAll", 9, 212, 0);
    btnOpenItem = button("btnOpenItem", 256, 212, 1);
    btnDismiss = button("btnDismiss", 355, 212, 2);
    cbSnoozeTime = new QComboBox(this);
    cbSnoozeTime->setObjectName("cbSnoozeTime");
    cbSnoozeTime->setGeometry(9, 263, 338, 23);
    cbSnoozeTime->setEnabled(false);
    btnSnooze = button("btnSnooze", 355, 262, 3);
    // The default button; eventFilter also clicks it on Enter when the focus is not on a button.
    btnSnooze->setDefault(true);

    setTabOrder(lvItems, btnDismissAll);
    setTabOrder(btnDismissAll, btnOpenItem);
    setTabOrder(btnOpenItem, btnDismiss);
    setTabOrder(btnDismiss, cbSnoozeTime);
    setTabOrder(cbSnoozeTime, btnSnooze);

    // Changes during a refill (FFilling) or teardown (FDestroying) are ignored; FillItems' callers
    // run UpdateControls once themselves.
    connect(lvItems, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!FDestroying && !FFilling)
            UpdateControls();
    });
    connect(lvItems, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The form's own key presses go through the same filter, so Escape, Delete and Enter are
    // handled in one place.
    installEventFilter(this);
    ApplyCaptions();
}

TSchedulerReminderForm::~TSchedulerReminderForm() {
    // Set first, so selection signals from children being torn down never reach UpdateControls,
    // and IsShown and IsLocked report the window as gone.
    FDestroying = true;
    // A window closed through closeEvent has already detached; otherwise the engine must still be
    // told here.
    if (!FDetached)
        Detach();
}

TSchedulerReminderWindowFactory TSchedulerReminderForm::Factory(TReminderNotices* notices) {
    // Captures only the notices pointer; each call builds a new form for the engine it is given,
    // owned by the returned unique_ptr.
    return [notices](TSchedulerReminders& engine) {
        return std::make_unique<TSchedulerReminderForm>(engine, notices);
    };
}

void TSchedulerReminderForm::ForgetPlacement() {
    LastBounds().reset();
}

// Stops the refresh and leaves the engine: after this the window never touches the engine
// again.
void TSchedulerReminderForm::Detach() {
    // Set before the engine is told, so callbacks from the engine find the window detached.
    FDetached = true;
    // tmUpdate is 0 when no timer runs; without a timer service the id is just cleared.
    if (tmUpdate) {
        if (ITimerService* timers = FEngine.Storage().Context().Timers)
            timers->StopTimer(tmUpdate);
        tmUpdate = 0;
    }
    // The rows hold raw reminder pointers; once cleared, RowReminder has nothing to return.
    FRows.clear();
    FEngine.ReminderWindowClosed(this);
}

bool TSchedulerReminderForm::IsShown() const {
    return !FDestroying && !FDetached && isVisible();
}

bool TSchedulerReminderForm::IsApplicationActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void TSchedulerReminderForm::ShowWithoutActivation() {
    // Must be set before show() in Showing; a window already visible is left untouched.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (!isVisible())
        Showing(false);
}

void TSchedulerReminderForm::ShowNormal() {
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (!isVisible())
        Showing(true);
    else if (isMinimized())
        showNormal();
}

void TSchedulerReminderForm::Flash() {
    QApplication::alert(this, 1000);
}

void TSchedulerReminderForm::Close() {
    close();
}

void TSchedulerReminderForm::closeEvent(QCloseEvent* event) {
    // Accepted in every case, so Qt hides the window; after Detach a further close does nothing
    // more.
    event->accept();
    if (FDetached)
        return;
    // Saved before hiding, so PlaceWindow opens the next window where this one was.
    LastBounds() = geometry();
    FDestroying = true;
    hide();
    // The engine hears of the hide while the rows and the timer still exist; Detach cuts the link
    // afterwards.
    FEngine.DoHideReminderWindow();
    // The engine frees it once this has returned (and no dialog of it runs any more).
    Detach();
}

void TSchedulerReminderForm::ApplyLookAndFeel(const std::any&) {}

bool TSchedulerReminderForm::IsLocked() const {
    // While any of these holds, UpdateControls and tmUpdateTimer change nothing.
    return FDestroying || FDetached || FEngine.Storage().IsLocked() || FEngine.IsSelectionSaved() ||
           FEngine.IsLocked();
}

void TSchedulerReminderForm::PlaceWindow() {
    QRect frame(QPoint(0, 0), size());
    // A remembered position beats centring; the size is fixed, so its top-left is enough.
    if (LastBounds()) {
        move(LastBounds()->topLeft());
        return;
    }
    QRect over;
    // The loop keeps the last visible, unminimized main window in topLevelWidgets order; if there
    // is none, the primary screen's available area is used.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible() && !w->isMinimized())
            over = w->frameGeometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (over.isNull() && screen)
        over = screen->availableGeometry();
    // Example: a main window at (0,0) sized 200x100 has centre (99,49); the 456x294 frame gets
    // left 99-227 = -128 and top 49-146 = -97, which the max below clamps to the primary screen's
    // origin.
    frame.moveCenter(over.center());
    QPoint origin = screen ? screen->geometry().topLeft() : QPoint(0, 0);
    move(std::max(frame.left(), origin.x()), std::max(frame.top(), origin.y()));
}

void TSchedulerReminderForm::Showing(bool activate) {
    ApplyCaptions();
    QFont bold = lbEventCaption->font();
    bold.setBold(true);
    lbEventCaption->setFont(bold);
    // Placed and filled before show(), so the window appears in place with its rows.
    PlaceWindow();
    FillItems();
    show();
    if (activate) {
        raise();
        activateWindow();
    }
    // The engine may close and detach the window inside this call, so nothing below may run once
    // FDetached is set.
    FEngine.DoShowReminderWindow();
    if (FDetached)
        return;
    if (lvItems->topLevelItemCount() > 0) {
        QTreeWidgetItem* last = lvItems->topLevelItem(lvItems->topLevelItemCount() - 1);
        lvItems->setCurrentItem(last);
    }
    lvItems->setFocus();
    // Open Item appears only when the engine has an OnOpenEvent handler.
    btnOpenItem->setVisible(CanOpenEvent());
    UpdateControls();
    // A running timer is kept; without a timer service the due-in texts stay as filled.
    if (!tmUpdate)
        if (ITimerService* timers = FEngine.Storage().Context().Timers)
            tmUpdate = timers->StartTimer(kRefreshMs, true, [this] { tmUpdateTimer(); });
}

void TSchedulerReminderForm::ApplyCaptions() {
    // Fixed texts; each & marks the button's Alt mnemonic.
    lvItems->setHeaderLabels({"Subject", "Due in"});
    btnDismissAll->setText("Dismiss &All");
    btnOpenItem->setText("&Open Item");
    btnDismiss->setText("&Dismiss");
    btnSnooze->setText("&Snooze");
}

const TSchedulerReminderForm::TEventImage& TSchedulerReminderForm::EventImage(int index) {
    // Drawn once and shared by every row: a picture of its own per row cost a few kilobytes
    // each (the pixmap and the paint engine it keeps), megabytes for a long list.
    TEventImage& image = FEventImages[index == 3 ? 1 : 0];
    // Slot 1 holds the series picture (index 3), slot 0 every other; a null pixmap marks a slot
    // not yet drawn.
    if (image.pixmap.isNull()) {
        image.pixmap = DrawEventIcon(index);
        image.icon = QIcon(image.pixmap);
    }
    return image;
}

int TSchedulerReminderForm::GetImageIndex(const TSchedulerReminder& reminder) const {
    const TSchedulerControlEvent* event = reminder.Event();
    // Any event type other than etSingle gives 3; a single event, or a reminder without an event
    // copy, gives 2.
    return event && event->EventType() != etSingle ? 3 : 2;
}

void TSchedulerReminderForm::FillItems() {
    // Keeps the selection handler quiet through clear() and the insertions.
    FFilling = true;
    TDateTime now = FEngine.Now();
    lvItems->setUpdatesEnabled(false);
    lvItems->clear();
    FRows.clear();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < FEngine.Count(); ++i) {
        TSchedulerReminder* reminder = FEngine.Items(i);
        // FRows[i] and top-level item i both stand for engine item i at fill time; RowReminder,
        // SelectedReminders, SaveSelection and RebuildList rely on this index match.
        FRows.push_back({reminder, reminder->EventID()});
        const TSchedulerControlEvent* event = reminder->Event();
        auto* item = new QTreeWidgetItem;
        // A reminder without an event copy still gets a row, with an empty subject.
        item->setText(0, event ? QString::fromStdString(event->Caption()) : QString());
        item->setIcon(0, EventImage(GetImageIndex(*reminder)).icon);
        item->setText(1, QString::fromStdString(FEngine.GetDueTimeText(*reminder, now)));
        items.append(item);
    }
    lvItems->addTopLevelItems(items);
    lvItems->setUpdatesEnabled(true);
    FFilling = false;
    // Told once per fill, after the list is complete.
    if (FNotices)
        FNotices->Listed(FEngine);
}

TSchedulerReminder* TSchedulerReminderForm::RowReminder(int row) const {
    if (FDetached || row < 0 || row >= static_cast<int>(FRows.size()))
        return nullptr;
    const TRow& r = FRows[row];
    // The pointer must still be among the engine's items and still carry the row's identity; a
    // match with another identity gives null. Each call scans the engine's items, so the timer's
    // pass costs rows times reminders.
    for (int i = 0; i < FEngine.Count(); ++i)
        if (FEngine.Items(i) == r.reminder)
            return r.reminder->EventID() == r.id ? r.reminder : nullptr;
    return nullptr;
}

std::vector<TSchedulerReminder*> TSchedulerReminderForm::SelectedReminders() const {
    std::vector<TSchedulerReminder*> out;
    if (FDetached)
        return out;
    // Collected once, so each selected row is checked without rescanning the engine.
    std::unordered_set<const TSchedulerReminder*> live;
    for (int i = 0; i < FEngine.Count(); ++i)
        live.insert(FEngine.Items(i));
    for (int row = 0; row < lvItems->topLevelItemCount(); ++row) {
        // Rows past FRows are skipped, and rows whose reminder is gone or changed are dropped, so
        // the result can be shorter than the selection.
        if (!lvItems->topLevelItem(row)->isSelected() || row >= static_cast<int>(FRows.size()))
            continue;
        const TRow& r = FRows[row];
        if (live.count(r.reminder) && r.reminder->EventID() == r.id)
            out.push_back(r.reminder);
    }
    return out;
}

void TSchedulerReminderForm::tmUpdateTimer() {
    // A locked tick changes nothing; the next tick tries again.
    if (IsLocked())
        return;
    TDateTime now = FEngine.Now();
    lvItems->setUpdatesEnabled(false);
    // Rows whose reminder is no longer valid keep their last text until a rebuild.
    for (int row = 0; row < lvItems->topLevelItemCount(); ++row)
        if (TSchedulerReminder* reminder = RowReminder(row))
            lvItems->topLevelItem(row)->setText(
                1, QString::fromStdString(FEngine.GetDueTimeText(*reminder, now)));
    lvItems->setUpdatesEnabled(true);
}

void TSchedulerReminderForm::SaveSelection() {
    // The previous save is dropped first; a detached window saves nothing.
    FSavedSelection.clear();
    FSelectionSaved = false;
    if (FDetached)
        return;
    for (int row = 0; row < lvItems->topLevelItemCount(); ++row) {
        if (!lvItems->topLevelItem(row)->isSelected() || row >= static_cast<int>(FRows.size()))
            continue;
        // Identities, not pointers, are kept, since the reminders may be freed before RebuildList.
        FSavedSelection.push_back(FRows[row].id);
        FSelectionSaved = true;
    }
}

void TSchedulerReminderForm::RebuildList() {
    if (FDetached)
        return;
    FillItems();
    if (FSelectionSaved && lvItems->topLevelItemCount() > 0) {
        FFilling = true;
        QTreeWidgetItem* any = nullptr;
        // Example: saved {B} and rows A, B, C reselect only B; with no match the last row, C, is
        // selected instead.
        for (int row = 0; row < static_cast<int>(FRows.size()); ++row) {
            const TSchedulerControlEventID& id = FRows[row].id;
            for (const TSchedulerControlEventID& saved : FSavedSelection)
                if (saved == id) {
                    lvItems->topLevelItem(row)->setSelected(true);
                    any = lvItems->topLevelItem(row);
                    break;
                }
        }
        QTreeWidgetItem* last = lvItems->topLevelItem(lvItems->topLevelItemCount() - 1);
        if (!any)
            last->setSelected(true);
        // NoUpdate makes the last row current without changing the selection just made.
        lvItems->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
        FFilling = false;
    }
    // Cleared whether used or not, so a save serves one rebuild only.
    FSavedSelection.clear();
    FSelectionSaved = false;
    // Run once here, since FFilling kept the selection handler quiet.
    UpdateControls();
}

bool TSchedulerReminderForm::CanOpenEvent() const {
    return !FDetached && static_cast<bool>(FEngine.OnOpenEvent);
}

void TSchedulerReminderForm::UpdateControls() {
    // While locked, the buttons keep their present state.
    if (IsLocked())
        return;
    int selected = static_cast<int>(lvItems->selectedItems().size());
    btnDismiss->setEnabled(selected > 0);
    btnDismissAll->setEnabled(lvItems->topLevelItemCount() > 0);
    // Open Item needs exactly one selected row; Dismiss and Snooze need any; Dismiss All needs any
    // row at all.
    btnOpenItem->setEnabled(selected == 1);
    btnSnooze->setEnabled(selected > 0);
    cbSnoozeTime->setEnabled(selected > 0);
    std::vector<TSchedulerReminder*> reminders = SelectedReminders();
    if (selected == 1 && reminders.size() == 1) {
        pbImage->setPixmap(EventImage(GetImageIndex(*reminders.front())).pixmap);
        pbImage->show();
    } else {
        // With several rows, or one stale row, the label stays visible but empty; with none it is
        // hidden.
        pbImage->setVisible(selected > 0);
        pbImage->clear();
    }
    UpdateSelectionInfo();
}

QString TSchedulerReminderForm::ShortenedCaption(const QString& caption) const {
    QFontMetrics metrics(lbEventCaption->font());
    int width = lbEventCaption->width();
    if (metrics.horizontalAdvance(caption) <= width)
        return caption;
    QString text = caption;
    // Characters are chopped one at a time until the text fits beside "..."; a label too narrow
    // even for "..." yields "..." alone.
    int room = width - metrics.horizontalAdvance("...");
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > room)
        text.chop(1);
    return text + "...";
}

void TSchedulerReminderForm::UpdateSelectionInfo() {
    int selected = static_cast<int>(lvItems->selectedItems().size());
    std::vector<TSchedulerReminder*> reminders = SelectedReminders();
    const TSchedulerControlEvent* event =
        selected == 1 && reminders.size() == 1 ? reminders.front()->Event() : nullptr;
    if (selected == 1) {
        if (event) {
            lbEventCaption->setText(ShortenedCaption(QString::fromStdString(event->Caption())));
            const TFormatSettings* format = FEngine.Storage().Context().Format;
            std::string start =
                format ? FormatDateTime("dddddd t", event->Start(), *format) : std::string();
            lbEventStartTime->setText(QString("Start time: %1").arg(QString::fromStdString(start)));
        } else {
            // The reminder's event copy is gone until the next refill: nothing to show.
            lbEventCaption->clear();
            lbEventStartTime->clear();
        }
    } else {
        lbEventCaption->clear();
        // Reached for zero rows too, which then reads "0 reminders are selected".
        lbEventStartTime->setText(QString("%1 reminders are selected").arg(selected));
    }
    FillSnoozeChoices();
    setWindowTitle(QString::fromStdString(FEngine.GetReminderWindowCaption()));
}

void TSchedulerReminderForm::FillSnoozeChoices() {
    std::vector<TSchedulerReminder*> reminders = SelectedReminders();
    int selected = static_cast<int>(lvItems->selectedItems().size());
    // Starts at 0 and keeps the largest MinutesToStart of the valid selected reminders, so it is
    // never negative.
    int minutes = 0;
    TDateTime now = FEngine.Now();
    for (TSchedulerReminder* r : reminders)
        minutes = std::max(minutes, MinutesToStart(*r, now));
    FSnoozeChoices = BuildSnoozeChoices(selected, minutes);
    // Blocked so that clearing and refilling emit no index changes.
    cbSnoozeTime->blockSignals(true);
    cbSnoozeTime->clear();
    for (const TSnoozeChoice& c : FSnoozeChoices.Entries)
        cbSnoozeTime->addItem(QString::fromStdString(c.Text), c.Minutes);
    cbSnoozeTime->setCurrentIndex(FSnoozeChoices.Chosen);
    cbSnoozeTime->blockSignals(false);
}

TDateTime TSchedulerReminderForm::GetSnoozeTime() const {
    int index = cbSnoozeTime->currentIndex();
    // With no current item (index -1) the snooze falls back to 5 minutes.
    int minutes = index >= 0 ? cbSnoozeTime->itemData(index).toInt() : 5;
    // TDateTime counts days: 15 minutes become 15 / 1440 ≈ 0.0104.
    return minutes / 1440.0;
}

void TSchedulerReminderForm::ButtonClick(int tag) {
    if (FDetached)
        return;
    switch (tag) {
        case 0:
            FEngine.DismissAll();
            break;
        case 1:
            OpenSelected();
            break;
        case 2:
            DismissSelected();
            break;
        case 3:
            SnoozeSelected();
            break;
        default:
            break;
    }
}

void TSchedulerReminderForm::OpenSelected() {
    // Needs the handler and exactly one selected row, whose reminder must still be valid and have
    // an event copy.
    if (!CanOpenEvent() || lvItems->selectedItems().size() != 1)
        return;
    std::vector<TSchedulerReminder*> reminders = SelectedReminders();
    if (reminders.size() != 1 || !reminders.front()->Event())
        return;
    // The event may open in a dialog: the window must outlive it, unless the engine goes.
    QPointer<TSchedulerReminderForm> self(this);
    // Keeps IsBusy true while the event is open.
    ++FWaiting;
    FEngine.DoOpenEvent(*reminders.front()->Event());
    // Null when the window was freed during the call; then no member may be touched.
    if (self)
        --FWaiting;
}

void TSchedulerReminderForm::DismissSelected() {
    std::vector<TSchedulerReminder*> reminders = SelectedReminders();
    if (reminders.empty())
        return;
    // One guard spans the whole loop of dismissals.
    TStorageUpdateGuard update(FEngine.Storage());
    for (TSchedulerReminder* r : reminders)
        r->Dismiss();
}

void TSchedulerReminderForm::SnoozeSelected() {
    if (SelectedReminders().empty())
        return;
    int index = cbSnoozeTime->currentIndex();
    // Read before the dialog; a custom entry means the user is asked for the time.
    bool custom = index >= 0 && index < static_cast<int>(FSnoozeChoices.Entries.size()) &&
                  FSnoozeChoices.Entries[index].Custom;
    TDateTime t = GetSnoozeTime();
    if (custom) {
        std::optional<TDateTime> asked = AskCustomSnoozeTime();
        if (!asked)
            return;
        t = *asked;
    }
    // Taken again after the dialog: the engine may have rebuilt the list meanwhile.
    std::vector<TSchedulerReminder*> reminders = SelectedReminders();
    if (reminders.empty())
        return;
    // One selected row with a non-custom index among the first BeforeStartCount entries goes to
    // SnoozeBeforeStart; otherwise every selected reminder is snoozed by t.
    if (!custom && lvItems->selectedItems().size() == 1 && index >= 0 &&
        index < FSnoozeChoices.BeforeStartCount) {
        SnoozeBeforeStart(*reminders.front(), t);
        return;
    }
    TStorageUpdateGuard update(FEngine.Storage());
    for (TSchedulerReminder* r : reminders)
        r->Snooze(t);
}

std::optional<TDateTime> TSchedulerReminderForm::AskCustomSnoozeTime() {
    // Without a parent: an engine that goes while the dialog runs frees this window at once,
    // and the dialog must not go with it.
    TfmCustomSnooze dialog(FEngine.Now());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.adjustSize();
    // Centred over this window's frame.
    dialog.move(frameGeometry().center() - dialog.rect().center());
    QPointer<TSchedulerReminderForm> self(this);
    ++FWaiting;
    int result = RunDialog(DialogRunner, dialog);
    // If the window was freed meanwhile, return at once without touching FWaiting or any member.
    if (!self)
        return std::nullopt;
    --FWaiting;
    // A window closed meanwhile counts as cancelled.
    if (FDetached || result != QDialog::Accepted)
        return std::nullopt;
    // Taken against a fresh Now, since the dialog may have stayed open a while.
    return dialog.SnoozeTime(FEngine.Now());
}

void TSchedulerReminderForm::lvItemsKeyDelete() {
    // With a selection, Delete dismisses it; with none, it only selects the last row, so a second
    // Delete dismisses that row.
    if (!lvItems->selectedItems().isEmpty()) {
        DismissSelected();
    } else if (lvItems->topLevelItemCount() > 0) {
        QTreeWidgetItem* last = lvItems->topLevelItem(lvItems->topLevelItemCount() - 1);
        lvItems->setCurrentItem(last);
        last->setSelected(true);
        lvItems->setFocus();
    }
}

bool TSchedulerReminderForm::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on an attached window are handled; all else goes to the default filter.
    if (event->type() != QEvent::KeyPress || FDetached)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Escape:
            // Escape first closes an open snooze drop-down, and only then the window.
            if (cbSnoozeTime->view() && cbSnoozeTime->view()->isVisible()) {
                cbSnoozeTime->hidePopup();
                return true;
            }
            close();
            return true;
        case Qt::Key_Delete:
            // Taken only from the list or its viewport; elsewhere Delete passes on.
            if (watched == lvItems || watched == lvItems->viewport()) {
                lvItemsKeyDelete();
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A focused, enabled button is clicked; elsewhere Snooze is clicked when enabled. The
            // key is consumed even when nothing is clicked.
            if (auto* focused = qobject_cast<QPushButton*>(watched)) {
                if (focused->isEnabled())
                    focused->click();
            } else if (btnSnooze->isEnabled()) {
                btnSnooze->click();
            }
            return true;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pb
