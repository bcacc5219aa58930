#include "storage/SchedulerControlEvent.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <typeinfo>

#include "common/Errors.h"
#include "common/SlotPool.h"
#include "storage/RecordStorePooledColumn.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

// Under the address checker the copies are left to the checked heap, so that a use of a freed
// copy is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Never destroyed: a copy may be freed by the destructor of a static object after this file's
// statics are gone. Its blocks go with the process.
TSlotPool& CopyPool() {
    static TSlotPool* pool = new TSlotPool(sizeof(TSchedulerControlEvent));
    return *pool;
}

}  // namespace

// A copy deleted through its base goes back to the pool only through the virtual destructor;
// the pool's slots are aligned for any scalar.
static_assert(std::has_virtual_destructor_v<TSchedulerEvent>);
static_assert(alignof(TSchedulerControlEvent) <= alignof(std::max_align_t));

void* TSchedulerControlEvent::operator new(std::size_t size) {
    if (kPooled && size == sizeof(TSchedulerControlEvent))
        return CopyPool().Allocate();
    return ::operator new(size);
}

void TSchedulerControlEvent::operator delete(void* copy, std::size_t size) {
    if (kPooled && size == sizeof(TSchedulerControlEvent))
        CopyPool().Free(copy);
    else
        ::operator delete(copy, size);
}

TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerStorage& storage)
    : TSchedulerEvent(storage), timeBias_(storage.TimeBias()) {
    InitDefaults();
}

namespace {

// The values of a stored event's row, packed straight from the record store's columns: the
// first listing of a week reads the rows of thousands of series, and a value made for every
// field of each, to be packed and thrown away, would cost more than the reading itself.
// Null when the columns are not the storage's fields one to one.
TSharedEventValues ReadRow(const TSchedulerStorage& storage, int row) {
    const TSchedulerStorageDataController& store = storage.DataController();
    const int count = storage.FieldCount();
    if (store.ColumnCount() != count || row < 0 || row >= store.RecordCount())
        return nullptr;
    const auto r = static_cast<std::size_t>(row);
    std::vector<TSchedulerStorageDataController::TConstColumnArrays> columns;
    columns.reserve(static_cast<std::size_t>(count));
    // Null fields at the end (the actual day range, mostly) take no room: they read Null.
    std::size_t used = 0;
    std::size_t payload = 0, usedPayload = 0;
    for (int c = 0; c < count; ++c) {
        const auto& a = columns.emplace_back(store.ColumnArrays(c));
        TValueKind kind = vkNull;
        std::size_t length = 0;
        if (a.integers && a.nulls) {
            kind = (*a.nulls)[r] ? vkNull : vkInteger;
        } else if (a.dates && a.nulls) {
            kind = (*a.nulls)[r] ? vkNull : vkDate;
        } else if (a.texts) {
            kind = a.texts->IsNullAt(r) ? vkNull : vkString;
            length = a.texts->At(r).size();
        } else if (a.variants) {
            const TValue& value = a.variants->At(r);
            kind = value.Kind();
            length = kind == vkString ? value.StringRef().size() : 0;
        } else {
            return nullptr;
        }
        payload += TPackedEventValues::PayloadOf(kind, length);
        if (kind != vkNull) {
            used = static_cast<std::size_t>(c) + 1;
            usedPayload = payload;
        }
    }
    TPackedEventValues::TBuilder values(used, usedPayload);
    for (std::size_t c = 0; c < used; ++c) {
        const auto& a = columns[c];
        if (a.integers) {
            if ((*a.nulls)[r])
                values.AddNull();
            else
                values.AddInteger((*a.integers)[r]);
        } else if (a.dates) {
            if ((*a.nulls)[r])
                values.AddNull();
            else
                values.AddDate((*a.dates)[r]);
        } else if (a.texts) {
            if (a.texts->IsNullAt(r))
                values.AddNull();
            else
                values.AddText(a.texts->At(r));
        } else {
            values.Add(a.variants->At(r));
        }
    }
    return std::make_shared<const TPackedEventValues>(values.Finish());
}

}  // namespace

TSharedEventValues TSchedulerControlEvent::ReadValues(const TSchedulerEvent& source) {
    // A stored event that is not being edited reads its row as it is.
    if (typeid(source) == typeid(TSchedulerEvent) && source.EditingLevel() == 0)
        if (TSharedEventValues values = ReadRow(source.Storage(), source.RecordIndex()))
            return values;
    // Null fields at the end (the actual day range, mostly) take no room: they read Null.
    std::vector<TValue> read;
    const int count = source.Storage().FieldCount();
    read.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        read.push_back(source.GetValue(i));
    std::size_t used = read.size();
    while (used > 0 && read[used - 1].IsNull())
        --used;
    read.resize(used);
    return std::make_shared<const TPackedEventValues>(read);
}

// Every value comes from the source, so the defaults a new event starts with would all be
// overwritten: they are not computed (the lists make thousands of such copies).
TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerEvent& source)
    : TSchedulerControlEvent(source, ReadValues(source)) {}

TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerEvent& source, TSharedEventValues values)
    : TSchedulerEvent(source.Storage()), timeBias_(source.TimeBias()), read_(std::move(values)) {
    LinkSource(source);
    if (sourceIsCopy_)
        patternLink_ = static_cast<TSchedulerControlEvent&>(source).Pattern();
    else if (source.EventType() == etPattern)
        patternLink_ = &source;
    modified_ = false;
    InvalidateCache();
}

// The pattern link is known, so the pattern's type is not read: that saves a read of its row
// for every occurrence listed.
TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerEvent& pattern, TSharedEventValues values,
                                               const TOccurrenceValues& occurrence,
                                               double timeBias)
    : TSchedulerEvent(pattern.Storage()),
      timeBias_(timeBias),
      read_(values ? std::move(values) : ReadValues(pattern)) {
    LinkSource(pattern);
    patternLink_ = &pattern;
    SetOccurrence(occurrence);
}

void TSchedulerControlEvent::LinkSource(TSchedulerEvent& source) {
    recordIndex_ = source.RecordIndex();
    chainNext_ = source.NextException();
    auto* sourceCopy = dynamic_cast<TSchedulerControlEvent*>(&source);
    sourceIsCopy_ = sourceCopy != nullptr;
    if (sourceCopy)
        cachedID_ = sourceCopy->cachedID_;
    else if (recordIndex_ != -1)
        cachedID_ = source.ID();
    source_ = &source;
}

TValue TSchedulerControlEvent::GetValue(int field) const {
    CheckField(field);
    auto set = std::lower_bound(set_.begin(), set_.end(), field,
                                [](const auto& entry, int f) { return entry.first < f; });
    if (set != set_.end() && set->first == field) {
        if (!set->second.IsNull())
            return set->second;
    } else {
        if (isOccurrence_) {
            TValue value = OccurrenceValue(field);
            if (!value.IsNull())
                return value;
        }
        if (read_ && !read_->IsNull(static_cast<std::size_t>(field)))
            return read_->Get(static_cast<std::size_t>(field));
    }
    if (patternLink_ && IsPatternSharedField(field))
        return patternLink_->GetValue(field);
    return TValue();
}

void TSchedulerControlEvent::SetValue(int field, const TValue& value) {
    CheckField(field);
    modified_ = true;
    ++revision_;
    auto set = std::lower_bound(set_.begin(), set_.end(), field,
                                [](const auto& entry, int f) { return entry.first < f; });
    if (set != set_.end() && set->first == field)
        set->second = value;
    else
        set_.emplace(set, field, value);
}

void TSchedulerControlEvent::SetOccurrence(const TOccurrenceValues& values) {
    // The highest of the occurrence's fields: the others are there when it is.
    static_assert(fiStart > fiEventType && fiStart > fiFinish && fiStart > fiParentID &&
                  fiStart > fiRecurrenceIndex && fiStart > fiReminderDate);
    CheckField(fiStart);
    occurrence_ = values;
    isOccurrence_ = true;
    // Set after the values set one by one, they take their place.
    if (!set_.empty())
        std::erase_if(set_,
                      [&](const auto& entry) { return !OccurrenceValue(entry.first).IsNull(); });
    modified_ = true;
    ++revision_;
    // The start and finish now read the values given, less the time bias: a list that makes
    // thousands of occurrence copies asks each for its times at once.
    FillCache(values.start - timeBias_, values.finish - timeBias_);
}

TValue TSchedulerControlEvent::OccurrenceValue(int field) const {
    switch (field) {
        case fiEventType:
            return TValue(static_cast<std::int32_t>(etOccurrence));
        case fiStart:
            return TValue::Date(occurrence_.start);
        case fiFinish:
            return TValue::Date(occurrence_.finish);
        case fiReminderDate:
            return TValue::Date(occurrence_.reminderDate);
        case fiRecurrenceIndex:
            return TValue(occurrence_.recurrenceIndex);
        case fiParentID:
            return occurrence_.hasParentID ? TValue(occurrence_.parentID) : TValue();
        default:
            return TValue();
    }
}

TValue TSchedulerControlEvent::ID() const {
    if (recordIndex_ == -1 && cachedID_.IsNull())
        throw EInvalidDataControllerOperation(kRecordIndexOutOfRange);
    return cachedID_.Value();
}

void TSchedulerControlEvent::Delete() {
    if (EventType() == etOccurrence)
        TSchedulerEvent::Delete();
    else if (source_)
        source_->Delete();
}

}  // namespace pb
