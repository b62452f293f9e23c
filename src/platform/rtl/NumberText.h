#pragma once
// Number <-> text conversions with the platform's semantics, using the process-wide
// RegionalSettings (never the machine's locale).
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// General form with 15 significant digits: fixed notation unless the value needs more than
// 15 integer digits or is below 0.0001, then "1E15" / "1.5E-5". 0.1 + 0.2 prints "0.3".
std::string FloatToStr(double value);
// The same with a given decimal separator, whatever the settings say (SQL texts, files).
std::string FloatToStr(double value, char decimalSeparator);
// The same with a chosen number of significant digits (Format's %g).
std::string FloatToStrGeneral(double value, int precision);
// Fixed notation with a given number of decimals ("1234.50"), halves rounded away from zero
// on the value's 18-digit decimal expansion as the platform does.
std::string FloatToStrFixed(double value, int decimals);
// The value FloatToStrFixed(value, decimals) writes, read back (StrToFloat with the same
// separator): the value's 18-digit decimal expansion rounded half away from zero at `decimals`
// decimals, as the nearest double; +0 for anything that rounds to zero. Computed on the number;
// the text is made only where the number cannot tell (a half closer than the product's rounding
// error can resolve, 2^44 and more after scaling, decimals outside 0 to 18, values that are not
// finite, whose text raises EConvertError as StrToFloat does).
double RoundFixed(double value, int decimals);
// The same with thousands separators (Format's %n).
std::string FloatToStrNumber(double value, int decimals);
// Scientific notation with `precision` significant digits, "-1.50000000000000E+003" (Format's %e).
std::string FloatToStrExponent(double value, int precision);
// A currency amount at `decimals` decimals with the settings' currency symbol, position and
// negative form (Format's %m).
std::string FloatToStrCurrency(double value, int decimals);
std::string IntToStr(int64_t value);
// Upper-case hexadecimal with at least `digits` digits.
std::string IntToHex(int64_t value, int digits);

// Optional leading blanks, an optional sign, decimal digits or "$"/"0x" hexadecimal; nothing after.
// Raises EConvertError ("'12a' is not a valid integer value") on anything else or on overflow.
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);
// Blanks allowed at both ends; digits with the settings' decimal separator and an optional exponent.
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);
// The same with a given decimal separator, whatever the settings say.
double StrToFloat(std::string_view text, char decimalSeparator);
bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator);

} // namespace rtl
