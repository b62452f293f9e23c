#pragma once
// Dates as the platform keeps them: a double counting days since 1899-12-30, whose
// fraction is the time of day. For days before 1899-12-30 the integer part is negative
// and the fraction still counts forward from that day's midnight: -1.25 is
// 1899-12-29 06:00 (not 18:00).
#include <string>
#include <string_view>

namespace rtl {

using TDateTime = double;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Years 1..9999; an invalid date or time raises EConvertError.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
// Joins a day (EncodeDate) and a time of day (EncodeTime) under the sign convention above.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Values outside years 1..9999 (or not a number) decode as all zeros.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
// Whether the value is a date and time of years 1..9999 (one that DecodeDate and DecodeTime
// give): not NaN, not an infinity, not a number of days beyond those years.
bool IsValidDateTime(TDateTime value);
// The value when it is such a date and time; otherwise EConvertError, as IsoToDateTime's for a
// text that is no date.
TDateTime ValidDateTime(TDateTime value);
// Milliseconds are rounded; a time that rounds to 24:00 reads as 00:00 of the next day.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);

// The day without its time.
TDateTime DateOf(TDateTime value);
// The time of day as a fraction in [0, 1).
TDateTime TimeOf(TDateTime value);
// ISO weekday: Monday = 1 .. Sunday = 7.
int DayOfTheWeek(TDateTime value);
// The platform's weekday: Sunday = 1 .. Saturday = 7.
int DayOfWeek(TDateTime value);

// Adds months, keeping the time and clamping the day to the length of the target month.
TDateTime IncMonth(TDateTime value, int months = 1);

// "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS.mmm".
std::string DateToIso(TDateTime value);
std::string DateTimeToIso(TDateTime value);
// Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS[.mmm]" and "YYYY-MM-DDTHH:MM:SS[.mmm]";
// anything else raises EConvertError.
TDateTime IsoToDateTime(std::string_view text);

} // namespace rtl
