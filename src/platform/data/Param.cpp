#include "platform/data/Param.h"

#include "platform/data/DataError.h"
#include "platform/rtl/Strings.h"

#include <atomic>

namespace data {

Param::Param(std::string name, FieldType type, ParamType direction)
    : name_(std::move(name)), type_(type), direction_(direction) {}

void Param::SetValue(const rtl::Variant& value) {
    value_ = value;
    if (type_ == FieldType::Unknown) type_ = FieldType::Variant;
}
void Param::SetAsString(const std::string& value) {
    value_.SetText(value.data(), value.size()); // into the room the last text had
    type_ = FieldType::String;
}
void Param::SetAsWideString(const std::string& value) {
    value_ = rtl::Variant(value);
    type_ = FieldType::WideString;
}
void Param::SetAsInteger(int32_t value) {
    value_ = rtl::Variant(value);
    type_ = FieldType::Integer;
}
void Param::SetAsSmallInt(int16_t value) {
    value_ = rtl::Variant(static_cast<int32_t>(value));
    type_ = FieldType::Smallint;
}
void Param::SetAsLargeInt(int64_t value) {
    value_ = rtl::Variant(value);
    type_ = FieldType::LargeInt;
}
void Param::SetAsFloat(double value) {
    value_ = rtl::Variant(value);
    type_ = FieldType::Float;
}
void Param::SetAsCurrency(int64_t tenThousandths) {
    value_ = rtl::Variant::FromCurrency(tenThousandths);
    type_ = FieldType::Currency;
}
void Param::SetAsDateTime(rtl::TDateTime value) {
    value_ = rtl::Variant::FromDate(value);
    type_ = FieldType::DateTime;
}
void Param::SetAsBoolean(bool value) {
    value_ = rtl::Variant(value);
    type_ = FieldType::Boolean;
}
void Param::Clear() {
    value_ = rtl::Variant();
}

std::string ParamKey(std::string_view name) {
    if (!name.empty() && (name[0] == '@' || name[0] == ':')) name.remove_prefix(1);
    return rtl::LowerCase(name);
}

Param* Params::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EDatasetError("Parameter index " + std::to_string(index) + " out of range");
    return items_[static_cast<size_t>(index)].get();
}

namespace {
std::string_view WithoutMarker(std::string_view name) {
    if (!name.empty() && (name[0] == '@' || name[0] == ':')) name.remove_prefix(1);
    return name;
}
} // namespace

Param* Params::FindParam(std::string_view name) const {
    // The same as comparing ParamKey of both (lower and upper case fold the same letters).
    const std::string_view key = WithoutMarker(name);
    for (const auto& p : items_)
        if (rtl::SameText(WithoutMarker(p->Name()), key)) return p.get();
    return nullptr;
}

Param* Params::ParamByName(std::string_view name) const {
    if (Param* p = FindParam(name)) return p;
    throw EDatasetError("Parameter '" + std::string(name) + "' not found");
}

Param* Params::Add(std::string name, FieldType type, ParamType direction) {
    items_.push_back(std::make_unique<Param>(std::move(name), type, direction));
    Changed();
    return items_.back().get();
}

void Params::Clear() {
    items_.clear();
    Changed();
}

void Params::Changed() {
    // Unique in the process, so that another list (or this one emptied and filled again) is never
    // taken for the list a backend resolved.
    static std::atomic<uint64_t> versions{0};
    version_ = versions.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Params::Rebuild(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<Param>> next;
    next.reserve(names.size());
    for (const auto& name : names) {
        std::string key = ParamKey(name);
        bool found = false;
        for (auto& old : items_) {
            if (old && ParamKey(old->Name()) == key) {
                next.push_back(std::move(old));
                found = true;
                break;
            }
        }
        if (!found) next.push_back(std::make_unique<Param>(name));
    }
    items_ = std::move(next);
    Changed();
}

} // namespace data
