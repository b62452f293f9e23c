/*
 * Keeps text keys with optional object pointers in one vector, either in the order callers give or
 * sorted. Additions, including those from SetText and SetCommaText, go through one routine that
 * appends to an unsorted list and places the key by binary search in a sorted one. Sorting and
 * searching share one comparison, so the order must be renewed when the case rule changes.
 * Inserting at a chosen index, exchanging entries and replacing a key are refused while the list
 * is sorted. Objects are deleted only on explicit request, through the deleter stored beside them.
 */
#include "platform/rtl/StringList.h"

#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

namespace rtl {

void StringList::Check(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
}

bool StringList::KeysEqual(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? a == b : SameText(a, b);
}

void StringList::SetCaseSensitive(bool value) {
    caseSensitive_ = value;
    // The order depends on the case rule; without a new sort, the binary search in Find could miss
    // keys.
    if (sorted_) Sort();
}

void StringList::SetSorted(bool value) {
    // Sorting does not drop equal keys already present, and switching sorting off keeps the
    // current order.
    if (value && !sorted_) Sort();
    sorted_ = value;
}

int StringList::CompareKeys(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

bool StringList::Find(std::string_view key, int& index) const {
    // On a miss, index is -1 here, not a place to insert. IndexOf calls Find only for sorted
    // lists, so the two do not recurse endlessly.
    if (!sorted_) {
        index = IndexOf(key);
        return index >= 0;
    }
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    // A match does not stop the search but moves high below it, so low ends at the first of
    // several equal keys. With a, b, b, c and key b: mid 1 matches and high becomes 0, mid 0 is
    // smaller and low becomes 1, the result. On a miss low is the insertion place.
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = CompareKeys(items_[static_cast<size_t>(mid)].key, key);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) found = true;
        }
    }
    index = low;
    return found;
}

int StringList::AddEntry(std::string_view key, void* object, Deleter deleter) {
    if (!sorted_) {
        items_.push_back(Item{std::string(key), object, deleter});
        return Count() - 1;
    }
    int index = 0;
    if (Find(key, index)) {
        if (duplicates_ == Duplicates::Ignore) return index;
        if (duplicates_ == Duplicates::Error) throw EListError("String list does not allow duplicates");
        // Accepted duplicates go behind their equals and so keep the order of adding: a third b in
        // a, b, b, c moves index from 1 to 3.
        while (index < Count() && CompareKeys(items_[static_cast<size_t>(index)].key, key) == 0)
            ++index;
    }
    items_.insert(items_.begin() + index, Item{std::string(key), object, deleter});
    return index;
}

void StringList::InsertEntry(int index, std::string_view key, void* object, Deleter deleter) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    // Unlike in Check, Count() itself is allowed and appends.
    if (index < 0 || index > Count()) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    items_.insert(items_.begin() + index, Item{std::string(key), object, deleter});
}

void StringList::Delete(int index) {
    Check(index);
    items_.erase(items_.begin() + index);
}

void StringList::Exchange(int a, int b) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    Check(a);
    Check(b);
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

const std::string& StringList::Strings(int index) const {
    Check(index);
    return items_[static_cast<size_t>(index)].key;
}

void StringList::SetString(int index, std::string_view key) {
    Check(index);
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    items_[static_cast<size_t>(index)].key = std::string(key);
}

void* StringList::Objects(int index) const {
    Check(index);
    return items_[static_cast<size_t>(index)].object;
}

void StringList::SetEntryObject(int index, void* object, Deleter deleter) {
    Check(index);
    Item& item = items_[static_cast<size_t>(index)];
    item.object = object;
    // The previous object is not deleted; a caller that owns it must free it first. A null object
    // carries no deleter.
    item.deleter = object ? deleter : nullptr;
}

void StringList::FreeObject(int index) {
    Check(index);
    Item& item = items_[static_cast<size_t>(index)];
    void* object = item.object;
    const Deleter deleter = item.deleter;
    // The entry lets go first, so a destructor that looks at the list sees no dangling pointer.
    item.object = nullptr;
    item.deleter = nullptr;
    if (object && deleter) {
        // Raised before the deletion, so code run by the destructor already sees the new
        // generation. The item is not touched after the deleter, as that code may change the list.
        NewGeneration();
        deleter(object);
    }
}

int StringList::IndexOf(std::string_view key) const {
    if (sorted_) {
        int index = 0;
        return Find(key, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (KeysEqual(items_[static_cast<size_t>(i)].key, key)) return i;
    }
    return -1;
}

int StringList::IndexOfObject(const void* object) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<size_t>(i)].object == object) return i;
    }
    return -1;
}

std::string StringList::Text() const {
    std::string out;
    for (const Item& item : items_) {
        out += item.key;
        out += "\r\n";
    }
    return out;
}

// The views point into text, which must outlive them. A final break adds no empty line after it:
// "a\r\n\nb\n" gives "a", "" and "b".
std::vector<TextLine> SplitLines(std::string_view text) {
    std::vector<TextLine> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        size_t next = end;
        // CR is tested before LF, so CR LF is one break while LF CR is two.
        if (next < text.size() && text[next] == '\r') ++next;
        if (next < text.size() && text[next] == '\n') ++next;
        lines.push_back({text.substr(pos, end - pos), text.substr(end, next - end)});
        pos = next;
    }
    return lines;
}

void StringList::SetText(std::string_view text) {
    items_.clear();
    // In a sorted list each line goes to its place by key and duplicates follow the list's mode,
    // so there may be fewer entries than lines.
    for (const TextLine& line : SplitLines(text))
        AddEntry(line.text, nullptr, nullptr);
}

std::string StringList::CommaText() const {
    std::string out;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) out += ',';
        const std::string& key = items_[i].key;
        // An empty key is quoted too, which tells a list with one empty key from an empty list.
        // The unsigned cast keeps bytes from 0x80 up from counting as blanks where char is signed.
        const bool quote = key.empty() || std::any_of(key.begin(), key.end(), [](char c) {
                               return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
                           });
        if (!quote) {
            out += key;
            continue;
        }
        out += '"';
        for (const char c : key) {
            // A quote inside a key is doubled, so a"b is written as "a""b".
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

void StringList::SetCommaText(std::string_view text) {
    items_.clear();
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    // Blanks separate entries just as commas do, and blanks around a comma are skipped: a, "b c"
    // d, gives a, b c, d and an empty last entry. An unclosed quote takes the rest of the text.
    while (pos < text.size()) {
        std::string item;
        if (text[pos] == '"') {
            ++pos;
            while (pos < text.size()) {
                if (text[pos] == '"') {
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        item += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text[pos++];
            }
        } else {
            while (pos < text.size() && text[pos] != ',' && !isBlank(text[pos]))
                item += text[pos++];
        }
        AddEntry(item, nullptr, nullptr);
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            while (pos < text.size() && isBlank(text[pos]))
                ++pos;
            // The loop ends here, so the empty entry after a trailing comma must be added now.
            if (pos == text.size()) AddEntry("", nullptr, nullptr);
        }
    }
}

void StringList::Sort() {
    // Stability matters for keys that compare equal, such as "A" and "a" without case: they keep
    // their relative order.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareKeys(a.key, b.key) < 0; });
}

std::string StringList::Names(int index) const {
    const std::string& key = Strings(index);
    // Only the first '=' separates: "a=b=c" has the name "a" and, in ValueFromIndex, the value
    // "b=c". Without one, both are empty.
    const size_t eq = key.find('=');
    return eq == std::string::npos ? std::string() : key.substr(0, eq);
}

std::string StringList::ValueFromIndex(int index) const {
    const std::string& key = Strings(index);
    const size_t eq = key.find('=');
    return eq == std::string::npos ? std::string() : key.substr(eq + 1);
}

int StringList::IndexOfName(std::string_view name) const {
    // Linear even in a sorted list, whose order follows the whole key rather than the name alone.
    for (int i = 0; i < Count(); ++i) {
        const std::string& key = items_[static_cast<size_t>(i)].key;
        const size_t eq = key.find('=');
        if (eq != std::string::npos && KeysEqual(std::string_view(key).substr(0, eq), name)) return i;
    }
    return -1;
}

std::string StringList::Values(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void StringList::SetValue(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    const std::string line = std::string(name) + "=" + std::string(value);
    if (index >= 0 && !sorted_) {
        // The entry keeps its position and its object.
        items_[static_cast<size_t>(index)].key = line;
    } else if (index >= 0) {
        // The changed line may sort elsewhere, so the entry is removed and placed anew; the copy
        // comes first because Delete destroys the original.
        Item item = items_[static_cast<size_t>(index)];
        Delete(index);
        AddEntry(line, item.object, item.deleter);
    } else {
        Add(line);
    }
}

} // namespace rtl
