#pragma once
// The SQL text of a dataset, set whole or appended line by line.
#include <cstdint>
#include <string>
#include <vector>

namespace data {

class SqlLines {
public:
    void Clear();
    void Add(const std::string& line);
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Strings(int index) const { return lines_.at(static_cast<size_t>(index)); }
    // The lines joined by line breaks.
    std::string Text() const;
    void SetText(const std::string& text);
    // Changes with every modification (lets the owner re-read its parameters).
    uint64_t Version() const { return version_; }

private:
    std::vector<std::string> lines_;
    uint64_t version_ = 0;
};

} // namespace data
