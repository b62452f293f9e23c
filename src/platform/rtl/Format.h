#pragma once
// Format with the platform's semantics, using the process-wide RegionalSettings (never the
// machine's locale). The number <-> text conversions it builds on (FloatToStr, StrToInt, ...)
// are in NumberText.h, which this header includes.
#include <initializer_list>
#include <string>
#include <string_view>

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

} // namespace rtl
