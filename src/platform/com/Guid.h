#pragma once
// GUID text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex).
#include "platform/com/ComBase.h"

#include <optional>
#include <string>
#include <string_view>

namespace com {

std::string GuidToString(const GUID& guid);
// Accepts the text form with or without braces, hex digits in either case.
std::optional<GUID> ParseGuid(std::string_view text);

} // namespace com
