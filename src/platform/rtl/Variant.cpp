#include "platform/rtl/Variant.h"

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RegionalSettings.h"
#include "platform/rtl/Strings.h"

namespace rtl {

namespace {

const char* KindName(Variant::Kind kind) {
    switch (kind) {
    case Variant::Kind::Null:
        return "Null";
    case Variant::Kind::Integer:
        return "Integer";
    case Variant::Kind::Int64:
        return "Int64";
    case Variant::Kind::Double:
        return "Double";
    case Variant::Kind::Currency:
        return "Currency";
    case Variant::Kind::Boolean:
        return "Boolean";
    case Variant::Kind::String:
        return "String";
    case Variant::Kind::Date:
        return "Date";
    }
    return "?";
}

[[noreturn]] void CannotConvert(Variant::Kind from, const char* to) {
    throw EConvertError(std::string("Could not convert variant of type (") + KindName(from) +
                        ") into type (" + to + ")");
}

// Rounds halves to even, refusing what a 64-bit integer cannot hold.
bool RoundToInt64(double value, int64_t& result) {
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded) || rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) {
        return false;
    }
    result = static_cast<int64_t>(rounded);
    return true;
}

// Ten-thousandths to units, halves to even.
int64_t CurrencyToInt64(int64_t tenThousandths) {
    int64_t q = tenThousandths / 10000;
    const int64_t r = tenThousandths % 10000;
    const int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > 10000 || (twice == 10000 && q % 2 != 0)) q += r < 0 ? -1 : 1;
    return q;
}

bool BooleanText(const std::string& text, bool& value) {
    if (SameText(text, "True")) return value = true, true;
    if (SameText(text, "False")) return value = false, true;
    return false;
}

std::string CurrencyText(int64_t tenThousandths) {
    const bool negative = tenThousandths < 0;
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(tenThousandths) : static_cast<uint64_t>(tenThousandths);
    std::string out = (negative ? "-" : "") + std::to_string(magnitude / 10000);
    std::string fraction = std::to_string(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty()) out += Settings().DecimalSeparator + fraction;
    return out;
}

int64_t FloatToCurrency(double value, Variant::Kind from) {
    int64_t result = 0;
    if (!RoundToInt64(value * 10000.0, result)) CannotConvert(from, "Currency");
    return result;
}

} // namespace

Variant Variant::FromCurrency(int64_t tenThousandths) {
    Variant v;
    v.kind_ = Kind::Currency;
    v.int_ = tenThousandths;
    return v;
}

Variant Variant::FromDate(TDateTime value) {
    Variant v;
    v.kind_ = Kind::Date;
    v.double_ = value;
    return v;
}

int64_t Variant::AsInt64() const {
    switch (kind_) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
    case Kind::Int64:
        return int_;
    case Kind::Boolean:
        return int_ ? -1 : 0;
    case Kind::Currency:
        return CurrencyToInt64(int_);
    case Kind::Double:
    case Kind::Date: {
        int64_t result = 0;
        if (!RoundToInt64(double_, result)) CannotConvert(kind_, "Int64");
        return result;
    }
    case Kind::String: {
        int64_t result = 0;
        if (TryStrToInt64(string_, result)) return result;
        double d = 0.0;
        if (TryStrToFloat(string_, d) && RoundToInt64(d, result)) return result;
        bool b = false;
        if (BooleanText(string_, b)) return b ? -1 : 0;
        CannotConvert(kind_, "Int64");
    }
    }
    return 0;
}

int32_t Variant::AsInteger() const {
    const int64_t value = AsInt64();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        CannotConvert(kind_, "Integer");
    }
    return static_cast<int32_t>(value);
}

double Variant::AsFloat() const {
    switch (kind_) {
    case Kind::Null:
        return 0.0;
    case Kind::Integer:
    case Kind::Int64:
        return static_cast<double>(int_);
    case Kind::Boolean:
        return int_ ? -1.0 : 0.0;
    case Kind::Currency:
        return static_cast<double>(int_) / 10000.0;
    case Kind::Double:
    case Kind::Date:
        return double_;
    case Kind::String: {
        double d = 0.0;
        if (TryStrToFloat(string_, d)) return d;
        bool b = false;
        if (BooleanText(string_, b)) return b ? -1.0 : 0.0;
        CannotConvert(kind_, "Double");
    }
    }
    return 0.0;
}

bool Variant::AsBoolean() const {
    switch (kind_) {
    case Kind::Null:
        return false;
    case Kind::Integer:
    case Kind::Int64:
    case Kind::Boolean:
    case Kind::Currency:
        return int_ != 0;
    case Kind::Double:
    case Kind::Date:
        return double_ != 0.0;
    case Kind::String: {
        bool b = false;
        if (BooleanText(string_, b)) return b;
        double d = 0.0;
        if (TryStrToFloat(string_, d)) return d != 0.0;
        CannotConvert(kind_, "Boolean");
    }
    }
    return false;
}

std::string Variant::AsString() const {
    switch (kind_) {
    case Kind::Null:
        return "";
    case Kind::Integer:
    case Kind::Int64:
        return IntToStr(int_);
    case Kind::Boolean:
        return int_ ? "True" : "False";
    case Kind::Currency:
        return CurrencyText(int_);
    case Kind::Double:
        return FloatToStr(double_);
    case Kind::Date:
        return TimeOf(double_) == 0.0 ? DateToIso(double_) : DateTimeToIso(double_);
    case Kind::String:
        return string_;
    }
    return "";
}

TDateTime Variant::AsDateTime() const {
    switch (kind_) {
    case Kind::Null:
        return 0.0;
    case Kind::Double:
    case Kind::Date:
        return double_;
    case Kind::Integer:
    case Kind::Int64:
        return static_cast<double>(int_);
    case Kind::Currency:
        return static_cast<double>(int_) / 10000.0;
    case Kind::Boolean:
        CannotConvert(kind_, "Date");
    case Kind::String: {
        try {
            return IsoToDateTime(Trim(string_));
        } catch (const EConvertError&) {
            CannotConvert(kind_, "Date");
        }
    }
    }
    return 0.0;
}

int64_t Variant::AsCurrency() const {
    switch (kind_) {
    case Kind::Null:
        return 0;
    case Kind::Currency:
        return int_;
    case Kind::Integer:
    case Kind::Int64: {
        if (int_ > std::numeric_limits<int64_t>::max() / 10000 ||
            int_ < std::numeric_limits<int64_t>::min() / 10000) {
            CannotConvert(kind_, "Currency");
        }
        return int_ * 10000;
    }
    case Kind::Boolean:
        return int_ ? -10000 : 0;
    case Kind::Double:
    case Kind::Date:
        return FloatToCurrency(double_, kind_);
    case Kind::String:
        return FloatToCurrency(AsFloat(), kind_);
    }
    return 0;
}

bool operator==(const Variant& a, const Variant& b) {
    using Kind = Variant::Kind;
    const auto isNumber = [](Kind k) {
        return k == Kind::Integer || k == Kind::Int64 || k == Kind::Double || k == Kind::Currency;
    };
    if (isNumber(a.kind_) && isNumber(b.kind_)) {
        if (a.kind_ == Kind::Double || b.kind_ == Kind::Double) return a.AsFloat() == b.AsFloat();
        if (a.kind_ == Kind::Currency || b.kind_ == Kind::Currency) {
            const auto scaled = [](const Variant& v) {
                return static_cast<__int128>(v.int_) * (v.kind_ == Kind::Currency ? 1 : 10000);
            };
            return scaled(a) == scaled(b);
        }
        return a.int_ == b.int_;
    }
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return a.int_ == b.int_;
    case Kind::Date:
        return a.double_ == b.double_;
    case Kind::String:
        return a.string_ == b.string_;
    default:
        return false;
    }
}

std::ostream& operator<<(std::ostream& out, const Variant& value) {
    out << KindName(value.kind());
    if (!value.IsNull()) out << "(" << value.AsString() << ")";
    return out;
}

} // namespace rtl
