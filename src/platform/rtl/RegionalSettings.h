#pragma once
// The process-wide regional settings. Nothing reads the machine's locale: every
// conversion between numbers, dates and texts uses this one object, whose defaults
// are fixed so that results are the same on every machine.
#include <string>

namespace rtl {

struct RegionalSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    std::string ShortDateFormat = "yyyy-mm-dd";
    char DateSeparator = '-';
    char TimeSeparator = ':';
    std::string LongTimeFormat = "hh:nn:ss";
    // Money formatting (Format's %m): symbol, its position for positive values
    // (0 "$1", 1 "1$", 2 "$ 1", 3 "1 $") and the negative pattern (0..15 as the platform numbers them).
    std::string CurrencyString = "$";
    int CurrencyFormat = 0;
    int NegCurrFormat = 1;
    int CurrencyDecimals = 2;
};

// The one settings object of the process.
RegionalSettings& Settings();

} // namespace rtl
