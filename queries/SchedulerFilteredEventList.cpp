#include "queries/SchedulerFilteredEventList.h"

#include <algorithm>
#include <cmath>

#include "common/FormatSettings.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

// Whole days below the representable range are clamped, so that comparisons with day
// numbers of the calendar stay meaningful.
std::int64_t FloorDay(TDateTime value) {
    if (!(value >= kMinDayNumber - 1.0))
        return kMinDayNumber - 1;
    if (!(value <= kMaxDayNumber + 1.0))
        return static_cast<std::int64_t>(kMaxDayNumber) + 1;
    return static_cast<std::int64_t>(std::floor(value));
}

// What every occurrence copy of the pattern takes from it: its reminder date (without a
// time bias) and its record ID.
TSchedulerControlEvent::TOccurrenceValues ReadPatternShared(const TSchedulerEvent& pattern) {
    TSchedulerControlEvent::TOccurrenceValues shared;
    shared.reminderDate = pattern.ReminderDate();
    if (pattern.RecordIndex() >= 0) {
        const TValue id = pattern.ID();
        if (const std::int32_t* value = id.IfInteger()) {
            shared.parentID = *value;
            shared.hasParentID = true;
        }
    }
    return shared;
}

}  // namespace

bool EventHasResource(const TSchedulerEvent& event, const TValue& resource) {
    const TValue id = event.ResourceID();
    if (id.IsList()) {
        for (const TValue& item : id.ListRef())
            if (item == resource)
                return true;
        return false;
    }
    return id == resource;
}

void TSchedulerFilteredEventList::Init(TSchedulerStorage& storage, TDateTime start,
                                       TDateTime finish) {
    ForgetLastFill();
    const TFillSettings settings = SettingsOf(storage, start, finish);
    const bool filtered = static_cast<bool>(storage.OnFilterEvent());
    // The items must be those the last fill left: none taken out or added since.
    bool keep = ReuseCopies && recorded_ && !filtered && settings == settings_ &&
                fill_.items.size() == items_.size();
    for (std::size_t i = 0; keep && i < items_.size(); ++i)
        keep = items_[i].get() == fill_.items[i].copy;
    if (keep) {
        previous_.swap(items_);
        std::swap(last_, fill_);
    }
    recorded_ = false;
    fill_.Clear();
    Clear();
    periodStart_ = start;
    periodFinish_ = finish;
    storage_ = &storage;
    settings_ = settings;
    fill_.changeCount = storage.DataController().ChangeCount();
    recording_ = ReuseCopies && !filtered;
}

void TSchedulerFilteredEventList::TFillRecord::Clear() {
    runs.clear();
    chains.clear();
    items.clear();
}

void TSchedulerFilteredEventList::ForgetLastFill() {
    previous_.clear();
    last_.Clear();
    previousLookup_.Reset();
}

TSchedulerFilteredEventList::TFillSettings TSchedulerFilteredEventList::SettingsOf(
    const TSchedulerStorage& storage, TDateTime start, TDateTime finish) {
    const TFormatSettings* format = storage.Context().Format;
    return {&storage,
            start,
            finish,
            storage.TimeBias(),
            format ? static_cast<int>(format->StartOfWeek) : -1,
            storage.FieldCount()};
}

void TSchedulerFilteredEventList::DropUnusedCopies() {
    ForgetLastFill();
    if (!recording_) {
        fill_.runs.clear();
        fill_.chains.clear();
        return;
    }
    fill_.items.clear();
    fill_.items.reserve(items_.size());
    for (const auto& item : items_)
        fill_.items.push_back({item.get(), item->Revision()});
    recorded_ = true;
}

bool TSchedulerFilteredEventList::TakeOverRun(const TSchedulerEvent& event) {
    // The events come in the order of the last fill, less the ones that went.
    const TRun* run = previousLookup_.Find(last_.runs, &event);
    if (!run)
        return false;
    const TSchedulerStorageDataController& store = storage_->DataController();
    const int row = event.RecordIndex();
    // The record ID tells that the row is the same: rows keep their stamps when rows before
    // them go.
    if (run->row != row || row < 0 || row >= store.RecordCount() ||
        store.RecordIds()[static_cast<std::size_t>(row)] != run->id ||
        store.RowChangedSince(row, last_.changeCount) || run->bias != CopyTimeBias(event))
        return false;
    const TSchedulerEvent* e = event.NextException();
    for (std::size_t i = run->chainBegin; i < run->chainEnd; ++i, e = e->NextException()) {
        const auto& [linked, linkedRow] = last_.chains[i];
        if (e != linked || e->EditingLevel() != 0 || e->RecordIndex() != linkedRow ||
            store.RowChangedSince(linkedRow, last_.changeCount))
            return false;
    }
    if (e)
        return false;
    for (std::size_t i = run->begin; i < run->end; ++i) {
        const TSchedulerControlEvent* copy = previous_[i].get();
        if (!copy || copy != last_.items[i].copy ||
            copy->Revision() != last_.items[i].revision || copy->Editing || copy->IsClone ||
            copy->EditedSeries)
            return false;
    }
    const std::size_t begin = items_.size();
    for (std::size_t i = run->begin; i < run->end; ++i)
        AddCopy(std::move(previous_[i]));
    const std::size_t chainBegin = fill_.chains.size();
    fill_.chains.insert(fill_.chains.end(),
                        last_.chains.begin() + static_cast<std::ptrdiff_t>(run->chainBegin),
                        last_.chains.begin() + static_cast<std::ptrdiff_t>(run->chainEnd));
    fill_.runs.push_back({&event, row, run->id, run->bias, begin, items_.size(), chainBegin,
                          fill_.chains.size()});
    return true;
}

void TSchedulerFilteredEventList::RecordRun(const TSchedulerEvent& event, std::size_t begin) {
    const int row = event.RecordIndex();
    const TSchedulerStorageDataController& store = storage_->DataController();
    if (row < 0 || row >= store.RecordCount()) {
        recording_ = false;
        return;
    }
    const std::size_t chainBegin = fill_.chains.size();
    for (const TSchedulerEvent* e = event.NextException(); e; e = e->NextException())
        fill_.chains.emplace_back(e, e->RecordIndex());
    fill_.runs.push_back({&event, row, store.RecordIds()[static_cast<std::size_t>(row)],
                          CopyTimeBias(event), begin, items_.size(), chainBegin,
                          fill_.chains.size()});
}

double TSchedulerFilteredEventList::CopyTimeBias(const TSchedulerEvent& event) const {
    return event.TimeBias();
}

std::unique_ptr<TSchedulerControlEvent> TSchedulerFilteredEventList::CreateCopy(
    TSchedulerEvent& event) {
    auto copy = std::make_unique<TSchedulerControlEvent>(event);
    copy->SetTimeBias(CopyTimeBias(event));
    return copy;
}

TSchedulerControlEvent* TSchedulerFilteredEventList::AddCopy(
    std::unique_ptr<TSchedulerControlEvent> copy) {
    if (items_.size() == items_.capacity())
        items_.reserve(std::max<std::size_t>(16, 2 * items_.capacity()));
    return Add(std::move(copy));
}

void TSchedulerFilteredEventList::AddEvent(TSchedulerEvent& event, const TValue& resource) {
    if (!IsOffered(event))
        return;
    const std::int32_t type = event.EventType();
    if (type != etSingle && type != etPattern && type != etOccurrence &&
        type != etDeletedOccurrence && type != etChangedOccurrence) {
        return;
    }
    auto* copy = dynamic_cast<TSchedulerControlEvent*>(&event);
    const bool editedSeries = copy && copy->EditedSeries;
    if (type == etPattern || editedSeries)
        AddSeries(event, resource, editedSeries);
    else if (type == etSingle)
        AddSingle(event, resource);
}

void TSchedulerFilteredEventList::AddStoredEvent(TSchedulerEvent& event, std::int32_t type,
                                                 const TValue& resource, TIndexedSeries* series) {
    if (!IsOffered(event))
        return;
    // Runs hold for fills of every resource outside reminder mode only.
    if (recording_ && (reminderMode_ || !resource.IsNull()))
        recording_ = false;
    if (recording_ && !last_.runs.empty() && TakeOverRun(event))
        return;
    const std::size_t begin = items_.size();
    if (type == etPattern)
        AddSeries(event, resource, false, series);
    else if (type == etSingle)
        AddSingle(event, resource);
    if (recording_)
        RecordRun(event, begin);
}

bool TSchedulerFilteredEventList::Accepted(TSchedulerEvent& event) const {
    TSchedulerStorage& storage = storage_ ? *storage_ : event.Storage();
    const TSchedulerFilterEventEvent& filter = storage.OnFilterEvent();
    if (!filter)
        return true;
    bool accept = true;
    filter(storage, event, accept);
    return accept;
}

bool TSchedulerFilteredEventList::SingleTimesPass(const TSchedulerEvent& event) const {
    if (reminderMode_)
        return event.Reminder() && TimeLine(event.ReminderDate()) <= TimeLine(periodFinish_);
    // Both ends inclusive: an event that finishes exactly at the period start is listed.
    return TimeLine(event.Start()) <= TimeLine(periodFinish_) &&
           TimeLine(event.Finish()) >= TimeLine(periodStart_);
}

void TSchedulerFilteredEventList::AddSingle(TSchedulerEvent& event, const TValue& resource) {
    if (!reminderMode_) {
        if (PassOver(periodStart_, periodFinish_))
            return;
        // A copy with the event's own time bias reads the event's times: one that would be
        // passed over need not be made.
        if (CopyTimeBias(event) == event.TimeBias() && PassOver(event.Start(), event.Finish()))
            return;
    }
    if (!Accepted(event))
        return;
    if (!resource.IsNull() && !EventHasResource(event, resource))
        return;
    if (!SingleTimesPass(event))
        return;
    std::unique_ptr<TSchedulerControlEvent> copy = CreateCopy(event);
    copy->SetPattern(event.Pattern());
    AddCopy(std::move(copy));
}

void TSchedulerFilteredEventList::AddOccurrence(TSchedulerEvent& pattern,
                                                const TSchedulerOccurrenceCalculator& calc,
                                                TSchedulerControlEvent*& lastAdded) {
    const TDateTime start = calc.OccurrenceStart();
    const TDateTime finish = calc.OccurrenceFinish();
    if (reminderMode_) {
        // RemindAfter is a whole day: an occurrence starting at that day's midnight was
        // dismissed with the rest of that day.
        if (!pattern.Reminder() ||
            !(TimeLine(start) > TimeLine(pattern.RecurrenceInfo().RemindAfter())) ||
            !(TimeLine(start) < TimeLine(periodFinish_))) {
            return;
        }
        // Of the occurrences before today only the latest stays a candidate.
        if (DateOf(now_) > DateOf(start) && lastAdded) {
            Free(lastAdded);
            lastAdded = nullptr;
        }
    } else if (!(TimeLine(start) <= TimeLine(periodFinish_) &&
                 TimeLine(finish) >= TimeLine(periodStart_)) ||
               PassOver(start, finish)) {
        return;
    }
    if (!patternValues_ && !(storage_ ? *storage_ : pattern.Storage()).OnFilterEvent()) {
        if (indexed_ && !indexed_->values)
            indexed_->values = TSchedulerControlEvent::ReadValues(pattern);
        patternValues_ = indexed_ ? indexed_->values : TSchedulerControlEvent::ReadValues(pattern);
        patternShared_ = ReadPatternShared(pattern);
    }
    // Without a filter handler nothing can change the pattern while its series is expanded.
    const TSchedulerControlEvent::TOccurrenceValues shared =
        patternValues_ ? patternShared_ : ReadPatternShared(pattern);
    // Written so that, with the copy's own time bias, the times read back as calculated.
    const double bias = CopyTimeBias(pattern);
    TSchedulerControlEvent::TOccurrenceValues values = shared;
    values.start = start + bias;
    values.finish = finish + bias;
    values.reminderDate = shared.reminderDate + bias;
    values.recurrenceIndex = static_cast<std::int32_t>(calc.OccurrenceIndex());
    TSchedulerControlEvent* copy = AddCopy(
        std::make_unique<TSchedulerControlEvent>(pattern, patternValues_, values, bias));
    if (!Accepted(*copy)) {
        Free(copy);
        return;
    }
    if (reminderMode_)
        lastAdded = copy;
}

// The result is that of walking the series from its first occurrence and looking up the
// exception of every occurrence, but the walk covers only the occurrences that can be
// listed: it starts with a seek, and the changed occurrences outside that stretch, which are
// listed wherever they were moved to when the walk would have reached them, are taken from
// the series' exceptions directly.
void TSchedulerFilteredEventList::AddSeries(TSchedulerEvent& pattern, const TValue& resource,
                                            bool editedSeries, TIndexedSeries* indexed) {
    if (!reminderMode_ && PassOver(periodStart_, periodFinish_))
        return;
    exceptions_.clear();
    if (!editedSeries && !indexed)
        ReadSeriesExceptions(pattern, exceptions_);
    const TSeriesExceptions& exceptions = indexed ? indexed->exceptions : exceptions_;

    patternValues_.reset();
    indexed_ = indexed;
    TSchedulerOccurrenceCalculator calc =
        indexed ? TSchedulerOccurrenceCalculator(indexed->pattern, indexed->rule, periodStart_,
                                                 periodFinish_)
                : TSchedulerOccurrenceCalculator(pattern.SeriesPattern(), periodStart_,
                                                 periodFinish_);
    const TOccurrencePattern& p = calc.Pattern();
    const TRecurrenceRule& rule = calc.Rule();
    const TDateTime limit = calc.FinishLimit();

    // Whether the plain walk reaches occurrence k: the series has it and its count, end date
    // or (with no end) the period finish admits it.
    auto reached = [&](std::int64_t k) {
        std::int64_t day;
        if (k < 0 || !rule.HasStart() || !rule.DateOfIndex(k, day))
            return false;
        if (p.OccurrenceCount > 0)
            return k < p.OccurrenceCount;
        return static_cast<double>(day) <= limit;
    };
    auto addChangedOutside = [&](std::int64_t k, TSchedulerEvent& e) {
        if (e.EventType() == etChangedOccurrence && SingleTimesPass(e) && reached(k))
            AddSingle(e, resource);
    };

    // Where the walk starts: every occurrence before it can be left out of the walk.
    std::int64_t first = 0;
    if (rule.HasStart()) {
        if (!reminderMode_) {
            // An occurrence is listed only when it finishes on or after the period start.
            calc.SeekTo(periodStart_ - std::max(0.0, p.Duration) - 2.0);
        } else {
            // In reminder mode the latest candidate from before today drops every earlier
            // one, so the walk starts at the last occurrence the plain walk reaches before
            // today (and before the period finish).
            std::int64_t day = std::min(FloorDay(now_), FloorDay(periodFinish_));
            if (p.OccurrenceCount <= 0)
                day = std::min(day, FloorDay(limit) + 1);
            std::int64_t before, date;
            rule.FirstOnOrAfter(day, before, date);
            std::int64_t w = before - 1;
            if (p.OccurrenceCount > 0)
                w = std::min<std::int64_t>(w, p.OccurrenceCount - 1);
            // An occurrence replaced by an exception is no candidate: the latest candidate
            // is then further back.
            auto hasException = [&](std::int64_t k) {
                auto it = std::lower_bound(
                    exceptions.begin(), exceptions.end(), k,
                    [](const auto& entry, std::int64_t index) { return entry.first < index; });
                return it != exceptions.end() && it->first == k;
            };
            while (w > 0 && hasException(w))
                --w;
            if (w >= 1)
                calc.SeekToIndex(w - 1);
        }
        first = calc.OccurrenceIndex() + 1;
    }

    std::size_t cursor = 0;
    for (; cursor < exceptions.size() && exceptions[cursor].first < first; ++cursor)
        addChangedOutside(exceptions[cursor].first, *exceptions[cursor].second);

    const bool patternListed = resource.IsNull() || EventHasResource(pattern, resource);
    TSchedulerControlEvent* lastAdded = nullptr;
    while (calc.GetNextOccurrence()) {
        const TDateTime start = calc.OccurrenceStart();
        // Later occurrences start later still: none of them can be listed.
        if (reminderMode_ ? !(TimeLine(start) < TimeLine(periodFinish_))
                          : TimeLine(start) > TimeLine(periodFinish_))
            break;
        const std::int64_t k = calc.OccurrenceIndex();
        for (; cursor < exceptions.size() && exceptions[cursor].first < k; ++cursor)
            addChangedOutside(exceptions[cursor].first, *exceptions[cursor].second);
        if (cursor < exceptions.size() && exceptions[cursor].first == k) {
            TSchedulerEvent& e = *exceptions[cursor++].second;
            if (e.EventType() == etChangedOccurrence)
                AddSingle(e, resource);
        } else if (patternListed) {
            AddOccurrence(pattern, calc, lastAdded);
        }
    }
    for (; cursor < exceptions.size(); ++cursor)
        addChangedOutside(exceptions[cursor].first, *exceptions[cursor].second);
}

}  // namespace pb
