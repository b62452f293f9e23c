#include "platform/rtl/DateTime.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/rtl/Exception.h"

namespace rtl {

namespace {

constexpr double kMsPerDay = 86400000.0;
// Day numbers of 0001-01-01 and of 10000-01-01 relative to 1899-12-30.
constexpr double kMinDay = -693593.0;
constexpr double kEndDay = 2958466.0;

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// A constant expression, so that dates encoded while other files' statics are initialised
// are right too.
constexpr long long kEpochOffset = DaysFromCivil(1899, 12, 30);

// Splits a value into its day number and the milliseconds since that day's midnight.
bool Split(TDateTime value, long long& dayNumber, long long& ms) {
    if (!std::isfinite(value) || value <= kMinDay - 1.0 || value >= kEndDay) return false;
    const double whole = std::trunc(value);
    dayNumber = static_cast<long long>(whole);
    ms = static_cast<long long>(std::nearbyint(std::fabs(value - whole) * kMsPerDay));
    if (ms >= static_cast<long long>(kMsPerDay)) {
        ms -= static_cast<long long>(kMsPerDay);
        ++dayNumber;
    }
    return dayNumber >= static_cast<long long>(kMinDay) && dayNumber < static_cast<long long>(kEndDay);
}

long long FloorMod(long long a, long long b) {
    return ((a % b) + b) % b;
}

int WeekdayIndex(TDateTime value) {
    long long dayNumber = 0;
    long long ms = 0;
    if (!Split(value, dayNumber, ms)) dayNumber = static_cast<long long>(std::trunc(value));
    // Day 0 (1899-12-30) was a Saturday; the result counts from Sunday = 0.
    return static_cast<int>(FloorMod(dayNumber + 6, 7));
}

[[noreturn]] void InvalidIso(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
}

// A number in its shortest general form of 15 significant digits ("-1e+300", "inf").
std::string Number(double value) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

} // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

TDateTime EncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        throw EConvertError("Invalid argument to date encode");
    }
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                               kEpochOffset);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        throw EConvertError("Invalid argument to time encode");
    }
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / kMsPerDay;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    return date < 0 ? date - std::fabs(time) : date + std::fabs(time);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    long long dayNumber = 0;
    long long ms = 0;
    if (!Split(value, dayNumber, ms)) {
        year = month = day = 0;
        return;
    }
    CivilFromDays(dayNumber + kEpochOffset, year, month, day);
}

bool IsValidDateTime(TDateTime value) {
    long long dayNumber = 0;
    long long ms = 0;
    return Split(value, dayNumber, ms);
}

TDateTime ValidDateTime(TDateTime value) {
    if (!IsValidDateTime(value)) InvalidIso(Number(value));
    return value;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
    long long dayNumber = 0;
    long long ms = 0;
    if (!Split(value, dayNumber, ms)) {
        hour = minute = second = millisecond = 0;
        return;
    }
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    millisecond = static_cast<int>(ms % 1000);
}

TDateTime DateOf(TDateTime value) {
    return std::trunc(value);
}

TDateTime TimeOf(TDateTime value) {
    return std::fabs(value - std::trunc(value));
}

int DayOfWeek(TDateTime value) {
    return WeekdayIndex(value) + 1;
}

int DayOfTheWeek(TDateTime value) {
    const int sundayBased = WeekdayIndex(value);
    return sundayBased == 0 ? 7 : sundayBased;
}

TDateTime IncMonth(TDateTime value, int months) {
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    long long total = static_cast<long long>(year) * 12 + (month - 1) + months;
    const long long newYear = total >= 0 ? total / 12 : (total - 11) / 12;
    const int newMonth = static_cast<int>(total - newYear * 12) + 1;
    if (newYear < 1 || newYear > 9999) throw EConvertError("Invalid argument to date encode");
    const int y = static_cast<int>(newYear);
    const int d = day > DaysInMonth(y, newMonth) ? DaysInMonth(y, newMonth) : day;
    return ComposeDateTime(EncodeDate(y, newMonth, d), TimeOf(value));
}

std::string DateToIso(TDateTime value) {
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    return buffer;
}

std::string DateTimeToIso(TDateTime value) {
    int h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(value, h, mi, s, ms);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d.%03d", h, mi, s, ms);
    return DateToIso(value) + buffer;
}

TDateTime IsoToDateTime(std::string_view text) {
    size_t pos = 0;
    const auto number = [&](size_t digits) {
        if (pos + digits > text.size()) InvalidIso(text);
        int value = 0;
        for (size_t i = 0; i < digits; ++i) {
            const char c = text[pos + i];
            if (c < '0' || c > '9') InvalidIso(text);
            value = value * 10 + (c - '0');
        }
        pos += digits;
        return value;
    };
    const auto expect = [&](char c) {
        if (pos >= text.size() || text[pos] != c) InvalidIso(text);
        ++pos;
    };
    const int year = number(4);
    expect('-');
    const int month = number(2);
    expect('-');
    const int day = number(2);
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') InvalidIso(text);
        ++pos;
        hour = number(2);
        expect(':');
        minute = number(2);
        expect(':');
        second = number(2);
        if (pos < text.size()) {
            expect('.');
            const size_t digits = text.size() - pos;
            if (digits < 1 || digits > 3) InvalidIso(text);
            ms = number(digits);
            for (size_t i = digits; i < 3; ++i)
                ms *= 10;
        }
    }
    try {
        return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, ms));
    } catch (const EConvertError&) {
        InvalidIso(text);
    }
}

} // namespace rtl
