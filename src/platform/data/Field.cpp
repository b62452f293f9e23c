#include "platform/data/Field.h"

#include "platform/data/DataError.h"
#include "platform/rtl/Exception.h"

namespace data {

namespace {

// A value of a field as a whole number, read by `read` (32 or 64 bits): the one conversion every
// field's readers and writers go through (AsInteger, AsInt64, Coerce). A value beyond `bits` (a
// whole-number column holds it whole, as it was read) or one that is no number raises
// rtl::EConvertError naming the field; nothing is cut.
template <class Read>
auto WholeOf(const rtl::Variant& value, const std::string& name, int bits, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const rtl::EConvertError& e) {
        using K = rtl::Variant::Kind;
        const K kind = value.kind();
        if (kind == K::Int64 || kind == K::Double || kind == K::Currency || kind == K::Date)
            throw rtl::EConvertError("The value " + value.AsString() + " of field '" + name +
                                     "' is beyond the range of a " + std::to_string(bits) + "-bit integer");
        throw rtl::EConvertError("Field '" + name + "': " + e.what());
    }
}

int32_t IntegerOf(const rtl::Variant& value, const std::string& name) {
    return WholeOf(value, name, 32, [&] { return value.AsInteger(); });
}

} // namespace

Field::Field(FieldType type, int size) : type_(type), size_(size) {}
Field::~Field() = default;

void Field::SetFieldName(std::string name) {
    if (owner_) owner_->RenamingField(*this);
    name_ = std::move(name);
}

int Field::Index() const {
    return owner_ ? owner_->FieldIndex(*this) : -1;
}

const rtl::Variant& Field::Current() const {
    if (!owner_) throw EDatasetError("Field '" + name_ + "' has no dataset");
    return owner_->FieldValue(column_);
}

rtl::Variant Field::Value() const {
    return Current();
}

void Field::SetValue(const rtl::Variant& value) {
    if (!owner_) throw EDatasetError("Field '" + name_ + "' has no dataset");
    owner_->SetFieldValue(*this, value);
}

bool Field::IsNull() const {
    return Current().IsNull();
}

std::string Field::AsString() const {
    return Current().AsString();
}
std::string Field::TakeAsString() const {
    if (!owner_) throw EDatasetError("Field '" + name_ + "' has no dataset");
    return owner_->TakeFieldText(column_);
}
int32_t Field::AsInteger() const {
    return IntegerOf(Current(), name_);
}
int64_t Field::AsInt64() const {
    const rtl::Variant& value = Current();
    return WholeOf(value, name_, 64, [&] { return value.AsInt64(); });
}
double Field::AsFloat() const {
    return Current().AsFloat();
}
bool Field::AsBoolean() const {
    return Current().AsBoolean();
}

rtl::TDateTime Field::AsDateTime() const {
    const rtl::Variant& v = Current();
    if (v.kind() == rtl::Variant::Kind::String) return rtl::IsoToDateTime(v.AsString());
    return v.AsDateTime();
}

rtl::Variant Field::Coerce(const rtl::Variant& value) const {
    if (value.IsNull()) return value;
    switch (type_) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo:
        return rtl::Variant(value.AsString());
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
        return rtl::Variant(IntegerOf(value, name_));
    case FieldType::LargeInt:
        return rtl::Variant(value.AsInt64());
    case FieldType::Float:
        return rtl::Variant(value.AsFloat());
    case FieldType::Currency:
        return rtl::Variant::FromCurrency(value.AsCurrency());
    case FieldType::Boolean:
        return rtl::Variant(value.AsBoolean());
    case FieldType::DateTime:
        if (value.kind() == rtl::Variant::Kind::String)
            return rtl::Variant::FromDate(rtl::IsoToDateTime(value.AsString()));
        return rtl::Variant::FromDate(value.AsDateTime());
    default:
        return value;
    }
}

void Field::SetAsString(const std::string& value) {
    SetValue(rtl::Variant(value));
}
void Field::SetAsInteger(int32_t value) {
    SetValue(rtl::Variant(value));
}
void Field::SetAsInt64(int64_t value) {
    SetValue(rtl::Variant(value));
}
void Field::SetAsFloat(double value) {
    SetValue(rtl::Variant(value));
}
void Field::SetAsDateTime(rtl::TDateTime value) {
    SetValue(rtl::Variant::FromDate(value));
}
void Field::SetAsBoolean(bool value) {
    SetValue(rtl::Variant(value));
}
void Field::Clear() {
    SetValue(rtl::Variant());
}

} // namespace data
