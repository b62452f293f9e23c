#pragma once
// A value of one of the platform's variant kinds. Conversions follow the platform:
// Null reads as 0, "" or false; a text that is not a number (or a date, a boolean)
// raises EConvertError; floating values become integers by rounding halves to even.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/rtl/DateTime.h"

namespace rtl {

class Variant {
public:
    enum class Kind { Null, Integer, Int64, Double, Currency, Boolean, String, Date };

    Variant() = default;
    Variant(int32_t value) : kind_(Kind::Integer), int_(value) {}
    Variant(int64_t value) : kind_(Kind::Int64), int_(value) {}
    // Other integer types (long long, unsigned, size_t...) are held as 64-bit integers.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, int32_t> && !std::same_as<T, int64_t> &&
             !std::same_as<T, char>) Variant(T value)
        : kind_(Kind::Int64), int_(static_cast<int64_t>(value)) {}
    Variant(double value) : kind_(Kind::Double), double_(value) {}
    Variant(bool value) : kind_(Kind::Boolean), int_(value ? 1 : 0) {}
    Variant(std::string value) : kind_(Kind::String), string_(std::move(value)) {}
    Variant(const char* value) : kind_(Kind::String), string_(value ? value : "") {}

    // A currency amount in ten-thousandths (12.5 is 125000).
    static Variant FromCurrency(int64_t tenThousandths);
    static Variant FromDate(TDateTime value);

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }

    int32_t AsInteger() const;
    int64_t AsInt64() const;
    double AsFloat() const;
    bool AsBoolean() const;
    std::string AsString() const;
    // The text a String variant holds, without a copy (empty for the other kinds).
    const std::string& Text() const { return string_; }
    // The text of a String variant moved out, the variant left Null; AsString of the other kinds.
    std::string TakeText() {
        if (kind_ != Kind::String) return AsString();
        kind_ = Kind::Null;
        return std::move(string_);
    }
    // Makes this variant the String of the given text, written into the room its text already has
    // (no copy made first), the same as assigning Variant(std::string(text)).
    void SetText(const char* text, std::size_t length) {
        kind_ = Kind::String;
        int_ = 0;
        double_ = 0.0;
        string_.assign(text, length);
    }
    TDateTime AsDateTime() const;
    int64_t AsCurrency() const;

    // Equal when both are Null, both texts with the same bytes, both booleans or both dates
    // with the same value, or both numbers (Integer, Int64, Double, Currency) of equal value.
    friend bool operator==(const Variant& a, const Variant& b);

private:
    Kind kind_ = Kind::Null;
    int64_t int_ = 0;     // Integer, Int64, Boolean (0/1), Currency (ten-thousandths)
    double double_ = 0.0; // Double, Date
    std::string string_;  // String
};

// The kind's name and the value, for test messages.
std::ostream& operator<<(std::ostream& out, const Variant& value);

} // namespace rtl
