#include "bom/CycleNumberTexts.h"

#include "platform/rtl/NumberText.h"

std::string KLFloatToStrPunto(double x) {
    return rtl::FloatToStr(x, '.');
}

std::string KLIntToStr(int n) {
    return std::to_string(n);
}
