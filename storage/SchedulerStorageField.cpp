/*
 * Keeps a storage's fields in step with its record store: each field registers with its storage in
 * its constructor and unregisters in its destructor. The collection owns its fields through
 * unique_ptr, so Add, Delete and Clear drive that registration by creating and destroying them.
 * Value types are resolved by name, and a field is found by name without regard to ASCII case.
 */
#include "storage/SchedulerStorageField.h"

#include <string>

#include "common/Errors.h"
#include "storage/SchedulerStorage.h"
#include "storage/ValueTypes.h"

namespace pb {

namespace {

// Never returns null: an unknown name throws EConvertError, so callers can use the result as is.
const TValueType& ValueTypeByName(std::string_view typeName) {
    const TValueType* type = FindValueType(typeName);
    if (!type)
        throw EConvertError("Unknown value type: " + std::string(typeName));
    return *type;
}

// Only ASCII a-z are folded, so "Caption" matches "CAPTION" while other bytes must be equal;
// different lengths fail at once.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

TSchedulerStorageField::TSchedulerStorageField(TSchedulerStorage& storage, std::string name,
                                               const TValueType& valueType)
    : storage_(storage), name_(std::move(name)), valueType_(&valueType) {
    storage_.RegisterField(*this);
}

TSchedulerStorageField::~TSchedulerStorageField() {
    storage_.UnregisterField(*this);
}

std::string_view TSchedulerStorageField::ValueType() const {
    return valueType_->TypeName();
}

void TSchedulerStorageField::SetValueType(std::string_view typeName) {
    // Lookup and column change come before valueType_ moves, so an unknown name or a failing
    // column change leaves the field's type as it was.
    const TValueType& type = ValueTypeByName(typeName);
    storage_.DataController().SetColumnValueType(index_, type);
    valueType_ = &type;
}

TSchedulerStorageField& TSchedulerStorageFields::Items(int index) const {
    if (index < 0 || index >= Count())
        throw ERangeError("Field index out of range: " + std::to_string(index));
    return *items_[index];
}

TSchedulerStorageField& TSchedulerStorageFields::Add(std::string name,
                                                     std::string_view valueTypeName) {
    return Add(std::move(name), ValueTypeByName(valueTypeName));
}

TSchedulerStorageField& TSchedulerStorageFields::Add(std::string name,
                                                     const TValueType& valueType) {
    // Room comes first, so push_back cannot fail after the constructor has registered the field.
    items_.reserve(items_.size() + 1);
    items_.push_back(
        std::make_unique<TSchedulerStorageField>(storage_, std::move(name), valueType));
    return *items_.back();
}

void TSchedulerStorageFields::Delete(int index) {
    // Called only for its range check, so a bad index throws ERangeError before anything is
    // erased.
    Items(index);
    items_.erase(items_.begin() + index);
}

void TSchedulerStorageFields::Clear() {
    // Last first, so the fields before keep their indexes while the later ones go.
    while (!items_.empty())
        items_.pop_back();
}

TSchedulerStorageField* TSchedulerStorageFields::FindFieldByName(std::string_view name) const {
    // The first match in list order wins.
    for (const auto& field : items_)
        if (SameNameIgnoringCase(field->Name(), name))
            return field.get();
    return nullptr;
}

}  // namespace pb
