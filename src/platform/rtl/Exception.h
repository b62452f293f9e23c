#pragma once
// The platform's exception hierarchy: every error the library raises derives
// from rtl::Exception, whose message is UTF-8 text.
#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that is not a valid number, date or boolean where one is parsed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Integer or floating-point division by zero, where the platform would have trapped.
class EDivByZero : public Exception {
public:
    using Exception::Exception;
};
class EZeroDivide : public Exception {
public:
    using Exception::Exception;
};

// An index or key outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Reading or writing a file or folder failed.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

} // namespace rtl
