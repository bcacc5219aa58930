#pragma once
// Fields of a storage. A field registers itself with its storage when it is created (it
// takes the next index and the record store gains a column of its value type) and
// unregisters when it is destroyed (its column goes, the later fields move down).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class TSchedulerStorage;
class TValueType;

class TSchedulerStorageField {
public:
    TSchedulerStorageField(TSchedulerStorage& storage, std::string name,
                           const TValueType& valueType);
    ~TSchedulerStorageField();
    TSchedulerStorageField(const TSchedulerStorageField&) = delete;
    TSchedulerStorageField& operator=(const TSchedulerStorageField&) = delete;

    // Position in the storage's field list: the column and the GetValue/SetValue index.
    int Index() const { return index_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const TValueType& ValueTypeClass() const { return *valueType_; }
    // The type name of the value type ("TcxStringValueType", ...).
    std::string_view ValueType() const;
    // Changes the value type by its type name; EConvertError for an unknown name.
    void SetValueType(std::string_view typeName);

private:
    friend class TSchedulerStorage;
    TSchedulerStorage& storage_;
    std::string name_;
    const TValueType* valueType_;
    int index_ = -1;
};

// A collection of fields owned together (the internal fields, or the custom fields).
class TSchedulerStorageFields {
public:
    explicit TSchedulerStorageFields(TSchedulerStorage& storage) : storage_(storage) {}

    int Count() const { return static_cast<int>(items_.size()); }
    // ERangeError for an index out of range.
    TSchedulerStorageField& Items(int index) const;
    // Creates and registers a field; EConvertError for an unknown value type name.
    TSchedulerStorageField& Add(std::string name, std::string_view valueTypeName);
    TSchedulerStorageField& Add(std::string name, const TValueType& valueType);
    // Unregisters and frees the field at that position of the collection.
    void Delete(int index);
    void Clear();
    // Looks a field up by name without regard to ASCII case; nullptr when absent.
    TSchedulerStorageField* FindFieldByName(std::string_view name) const;

private:
    TSchedulerStorage& storage_;
    std::vector<std::unique_ptr<TSchedulerStorageField>> items_;
};

}  // namespace pb
