#include "platform/data/SqlLines.h"

namespace data {

void SqlLines::Clear() {
    lines_.clear();
    ++version_;
}

void SqlLines::Add(const std::string& line) {
    lines_.push_back(line);
    ++version_;
}

std::string SqlLines::Text() const {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines_[i];
    }
    return text;
}

void SqlLines::SetText(const std::string& text) {
    lines_.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (end < text.size() || !line.empty()) lines_.push_back(line);
        start = end + 1;
    }
    ++version_;
}

} // namespace data
