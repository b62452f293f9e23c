#pragma once
// Parameters of a query, statement or stored procedure. A query's parameters
// are the distinct ":name" markers of its text (a name may repeat: every
// occurrence takes the same value); a look-up ignores one leading "@" or ":"
// and letter case. Texts are UTF-8 (the "ANSI string" setters are the same).
#include "platform/data/DataTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class Param {
public:
    explicit Param(std::string name, FieldType type = FieldType::Unknown,
                   ParamType direction = ParamType::Input);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    FieldType DataType() const { return type_; }
    void SetDataType(FieldType type) { type_ = type; }
    ParamType GetParamType() const { return direction_; }
    void SetParamType(ParamType direction) { direction_ = direction; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }

    const rtl::Variant& Value() const { return value_; }
    bool IsNull() const { return value_.IsNull(); }
    std::string AsString() const { return value_.AsString(); }
    int32_t AsInteger() const { return value_.AsInteger(); }
    int64_t AsLargeInt() const { return value_.AsInt64(); }
    double AsFloat() const { return value_.AsFloat(); }
    rtl::TDateTime AsDateTime() const { return value_.AsDateTime(); }
    bool AsBoolean() const { return value_.AsBoolean(); }

    // Each setter also sets the data type, as the platform does.
    void SetValue(const rtl::Variant& value); // keeps the data type; Variant when unset
    void SetAsString(const std::string& value);
    void SetAsAnsiString(const std::string& value) { SetAsString(value); }
    void SetAsWideString(const std::string& value);
    void SetAsInteger(int32_t value);
    void SetAsSmallInt(int16_t value);
    void SetAsLargeInt(int64_t value);
    void SetAsFloat(double value);
    void SetAsCurrency(int64_t tenThousandths);
    void SetAsDateTime(rtl::TDateTime value);
    void SetAsBoolean(bool value);
    // Null value; the data type stays.
    void Clear();

    // Value written back by a procedure call (in-out, output, result).
    void SetOutputValue(const rtl::Variant& value) { value_ = value; }

private:
    std::string name_;
    FieldType type_;
    ParamType direction_;
    int size_ = 0;
    rtl::Variant value_;
};

// Normalised look-up key of a parameter name: without one leading "@" or ":",
// lower case.
std::string ParamKey(std::string_view name);

class Params {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    Param* Items(int index) const;
    Param* operator[](int index) const { return Items(index); }
    // Raises EDatasetError "Parameter 'x' not found" when absent.
    Param* ParamByName(std::string_view name) const;
    Param* FindParam(std::string_view name) const;
    Param* Add(std::string name, FieldType type = FieldType::Unknown, ParamType direction = ParamType::Input);
    void Clear();
    // Replaces the list by the given names in order (one parameter per distinct
    // name), keeping type, direction and value of the names already present.
    void Rebuild(const std::vector<std::string>& names);

    // A number that changes whenever a parameter is added to or taken from the list, unique in
    // the process: what a backend keeps of the list (where each parameter's value is) holds while
    // it is the same. Values set on the parameters do not change it.
    uint64_t Version() const { return version_; }

private:
    void Changed();
    std::vector<std::unique_ptr<Param>> items_;
    uint64_t version_ = 0;
};

} // namespace data
