#pragma once
// The texts of numbers the cycles write: in the description of the cycle times, in the keys of
// the time rows kept for a tree, in a new cycle alias.
#include <string>

// A number in the shortest general form with up to 15 significant digits and "." as decimal
// separator whatever the regional settings.
std::string KLFloatToStrPunto(double x);
// The decimal text of an integer.
std::string KLIntToStr(int n);
