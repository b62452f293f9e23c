#include "platform/com/MemberBoundary.h"

#include "platform/com/ErrorInfo.h"

#include <string>

namespace com {

HRESULT ReportFailure(std::string_view message, HRESULT code, REFIID iid, std::string_view source) noexcept {
    // One rule for every failure, whatever raised it: the description is the message followed
    // by one CR LF (the system's catalogue messages end so already), so that a host that drops
    // the last two characters has the message whole. Line breaks within the message stay.
    std::string_view text = message.substr(0, message.find_last_not_of("\r\n") + 1);
    if (text.empty()) text = kUnknownFailure;
    try {
        // Without an error object the result is still returned, only without information.
        SetThreadError(std::string(text) + "\r\n", iid, source);
    } catch (...) {
    }
    return code;
}

} // namespace com
