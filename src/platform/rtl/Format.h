#pragma once
// Format with the platform's semantics, using the process-wide RegionalSettings (never the
// machine's locale). The number <-> text conversions it builds on (FloatToStr, StrToInt, ...)
// are in NumberText.h, which this header includes.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/Variant.h"

namespace rtl {

// "%" [index ":"] ["-"] [width] ["." precision] type, with types
//   d u x   integers (precision = minimum digits, zero padded; x is upper-case hexadecimal)
//   f e g n m   numbers (f, n, m: precision = decimals, default 2; e, g: significant digits, default 15)
//   s       any value as text (precision = maximum characters)
//   %%      a percent sign.
// Width and precision may be "*" (taken from the arguments). A format that does not match its
// arguments raises EConvertError.
std::string Format(std::string_view format, std::initializer_list<Variant> args = {});

// A date and time in a pattern of the platform's kind: "yyyy" and "yy" the year, "m" and "mm" the
// month (the minutes right after an hour), "d" and "dd" the day, "h" and "hh" the hour, "n" and
// "nn" the minutes, "s" and "ss" the seconds, "zzz" the milliseconds; "/" and ":" are the
// settings' date and time separators, text between double or single quotes is copied, and every
// other character stands for itself. A value outside years 1..9999 reads as all zeros.
std::string FormatDateTime(std::string_view format, TDateTime value);
// The day in the settings' short date format.
std::string DateToStr(TDateTime value);
// The day in the short date format, then the time of day in the long time format unless it is
// midnight.
std::string DateTimeToStr(TDateTime value);

} // namespace rtl
