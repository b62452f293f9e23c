#include "platform/com/MemberBoundary.h"

#include "platform/com/ErrorInfo.h"

namespace com {

HRESULT ReportFailure(std::string_view message, HRESULT code, REFIID iid, std::string_view source) noexcept {
    // Without an error object the result is still returned, only without information.
    SetThreadError(message.empty() ? kUnknownFailure : message, iid, source);
    return code;
}

} // namespace com
