/*
 * Hands out one shared, modifiable settings object, created on first call.
 */
#include "platform/rtl/RegionalSettings.h"

namespace rtl {

RegionalSettings& Settings() {
    static RegionalSettings settings;
    return settings;
}

} // namespace rtl
