#pragma once
// A field of a dataset: the value of one column in the dataset's current
// record. Dynamic fields are made by the dataset at Open; persistent fields are
// created before Open (typed, see the subclasses below), bound to the column of
// the same name at every Open, and keep their address across Close and Open.
//
// A field reaches its dataset's record only through FieldOwner, which Dataset implements.
#include "platform/data/DataTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <string>

namespace data {

class Dataset;
class Field;

// What a field reaches of the dataset that holds it: the current record and its list of fields.
class FieldOwner {
public:
    // The value of a column of the current record (raises when there is none).
    virtual const rtl::Variant& FieldValue(int column) const = 0;
    // The column's value as text; moved out of the record when the record is read once and
    // dropped (a streamed record), else copied.
    virtual std::string TakeFieldText(int column) = 0;
    // Writes the field's value (made the field's kind) into the record being edited or
    // inserted (raises in any other state).
    virtual void SetFieldValue(const Field& field, const rtl::Variant& value) = 0;
    // The position of the field among the dataset's fields, -1 when it is not one of them.
    virtual int FieldIndex(const Field& field) const = 0;
    // The field is about to take a new name (raises while the dataset is open).
    virtual void RenamingField(const Field& field) = 0;

protected:
    ~FieldOwner() = default;
};

class Field {
public:
    explicit Field(FieldType type, int size = 0);
    virtual ~Field();
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& FieldName() const { return name_; }
    void SetFieldName(std::string name);
    FieldType DataType() const { return type_; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    // Created by the program before Open (true) or by the dataset at Open (false).
    bool Persistent() const { return persistent_; }
    // Position among the dataset's fields.
    int Index() const;
    Dataset* DataSet() const { return dataset_; }

    // Value of the current record. Reading a closed or empty dataset raises.
    bool IsNull() const;
    rtl::Variant Value() const;
    std::string AsString() const;
    // AsString for the last read of the field in a record the dataset hands over once and drops
    // (ForEachRecord): a text is moved out of the record instead of copied, and the field reads
    // Null afterwards in that record. In any other record it is AsString.
    std::string TakeAsString() const;
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    int64_t AsLargeInt() const { return AsInt64(); }
    double AsFloat() const;
    rtl::TDateTime AsDateTime() const;
    bool AsBoolean() const;

    // Writing needs a dataset in edit or insert state (in-memory tables).
    void SetValue(const rtl::Variant& value);
    void SetAsString(const std::string& value);
    void SetAsInteger(int32_t value);
    void SetAsInt64(int64_t value);
    void SetAsLargeInt(int64_t value) { SetAsInt64(value); }
    void SetAsFloat(double value);
    void SetAsDateTime(rtl::TDateTime value);
    void SetAsBoolean(bool value);
    void Clear();

    // Turns a value into this field's kind (raises EConvertError when it cannot).
    rtl::Variant Coerce(const rtl::Variant& value) const;

private:
    friend class Dataset;
    // The current record's value itself (Value() is a copy of it).
    const rtl::Variant& Current() const;
    std::string name_;
    FieldType type_;
    int size_;
    bool required_ = false;
    bool persistent_ = false;
    Dataset* dataset_ = nullptr;
    FieldOwner* owner_ = nullptr; // the same dataset, as its fields reach it
    int column_ = -1;             // column of the dataset's rows this field reads
};

class StringField : public Field {
public:
    StringField() : Field(FieldType::String, 20) {}
};
class WideStringField : public Field {
public:
    WideStringField() : Field(FieldType::WideString, 20) {}
};
class MemoField : public Field {
public:
    MemoField() : Field(FieldType::Memo) {}
};
class WideMemoField : public Field {
public:
    WideMemoField() : Field(FieldType::WideMemo) {}
};
class SmallintField : public Field {
public:
    SmallintField() : Field(FieldType::Smallint) {}
};
class IntegerField : public Field {
public:
    IntegerField() : Field(FieldType::Integer) {}
};
class WordField : public Field {
public:
    WordField() : Field(FieldType::Word) {}
};
class LargeintField : public Field {
public:
    LargeintField() : Field(FieldType::LargeInt) {}
};
class FloatField : public Field {
public:
    FloatField() : Field(FieldType::Float) {}
};
class CurrencyField : public Field {
public:
    CurrencyField() : Field(FieldType::Currency) {}
};
class BooleanField : public Field {
public:
    BooleanField() : Field(FieldType::Boolean) {}
};
class DateTimeField : public Field {
public:
    DateTimeField() : Field(FieldType::DateTime) {}
};

} // namespace data
