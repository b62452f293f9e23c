#pragma once
// The platform's string list: an ordered sequence of entries, each a text key and an
// optional object pointer. The list never owns its objects by itself: clearing it,
// deleting an entry or destroying the list frees no object. Owning code frees them
// explicitly with FreeObject (the system's KLLiberaOggetti does that for every entry).
//
// To be freeable, an object must be stored through a typed pointer (AddObject(key, T*),
// InsertObject, SetObject(i, T*)): the list then records how to delete a T. An object stored
// as a bare void* is a reference only; FreeObject forgets it without deleting it.
// A copy of a list refers to the same objects: free them through one of the copies only.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rtl {

// One line of a text and the line break that ends it ("\r\n", "\n", "\r"; empty for a last
// line without one).
struct TextLine {
    std::string_view text;
    std::string_view lineBreak;
};
// The lines of a text as StringList::SetText (and so IniFile) reads them: a line ends at
// CR LF, LF or a lone CR. Joining each line with its break gives the text back.
std::vector<TextLine> SplitLines(std::string_view text);

class StringList {
public:
    using Deleter = void (*)(void*);
    // What Add does with a key already present in a sorted list.
    enum class Duplicates { Ignore, Accept, Error };

    StringList() = default;
    virtual ~StringList() = default;
    StringList(const StringList&) = default;
    StringList& operator=(const StringList&) = default;

    // Key comparisons (IndexOf, IndexOfName, Values, Sort): case-insensitive by default.
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);

    // A sorted list keeps its keys in order (Sort's order): Add puts a key in its place, look-ups
    // search by halves, and Insert / SetString raise EListError. Switching it on sorts the list.
    // A duplicate key is handled as Duplicates says (Ignore by default: Add returns the index of the
    // key already there and stores nothing, so an object passed with it stays the caller's).
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    Duplicates DuplicatesMode() const { return duplicates_; }
    void SetDuplicates(Duplicates value) { duplicates_ = value; }
    // Sorted lists: true when key is present (index of its first entry), else false with the index
    // where it would go. Unsorted lists: a linear IndexOf.
    bool Find(std::string_view key, int& index) const;

    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }

    // Appends an entry and returns its index.
    int Add(std::string_view key) { return AddEntry(key, nullptr, nullptr); }
    int AddObject(std::string_view key, void* object) { return AddEntry(key, object, nullptr); }
    template <class T>
    requires(!std::is_void_v<T>) int AddObject(std::string_view key, T* object) {
        return AddEntry(key, const_cast<std::remove_cv_t<T>*>(object), &DeleteAs<T>);
    }
    void Insert(int index, std::string_view key) { InsertEntry(index, key, nullptr, nullptr); }
    void InsertObject(int index, std::string_view key, void* object) {
        InsertEntry(index, key, object, nullptr);
    }
    template <class T>
    requires(!std::is_void_v<T>) void InsertObject(int index, std::string_view key, T* object) {
        InsertEntry(index, key, const_cast<std::remove_cv_t<T>*>(object), &DeleteAs<T>);
    }
    // Removes entries; their objects are not freed. Indexes out of range raise EListError.
    void Delete(int index);
    void Clear() { items_.clear(); }
    void Exchange(int a, int b);

    const std::string& Strings(int index) const;
    void SetString(int index, std::string_view key);
    void* Objects(int index) const;
    void SetObject(int index, void* object) { SetEntryObject(index, object, nullptr); }
    template <class T>
    requires(!std::is_void_v<T>) void SetObject(int index, T* object) {
        SetEntryObject(index, const_cast<std::remove_cv_t<T>*>(object), &DeleteAs<T>);
    }
    // Deletes the entry's object (when it was stored typed) and sets the entry's object to null.
    // Starts a new generation of the list.
    void FreeObject(int index);
    // The generation of the list's objects: it grows whenever the list frees an object of an
    // entry (FreeObject, or an owner that deletes one itself and calls NewGeneration), so a
    // reference taken from an entry can tell a new object made at a freed one's address.
    std::uint64_t Generation() const { return generation_; }
    void NewGeneration() { ++generation_; }

    // -1 when absent.
    int IndexOf(std::string_view key) const;
    int IndexOfObject(const void* object) const;

    // Entries as lines, each ended by CR LF; SetText splits on CR LF, LF or CR and drops objects.
    std::string Text() const;
    void SetText(std::string_view text);
    // Entries separated by commas, quoted with '"' when they hold blanks, commas or quotes.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // Sorts the keys (stable), keeping each object with its key. Case-sensitive lists order letters
    // alphabetically first and put lower case before upper case ("a" < "A" < "b"), as the platform's
    // locale comparison does; case-insensitive lists use CompareText.
    void Sort();
    // The comparison Sort uses: < 0, 0, > 0.
    int CompareKeys(std::string_view a, std::string_view b) const;

    // "name=value" entries.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // Sets the value of name (appending "name=value" when absent); an empty value removes the entry.
    void SetValue(std::string_view name, std::string_view value);

private:
    struct Item {
        std::string key;
        void* object = nullptr;
        Deleter deleter = nullptr;
    };

    template <class T> static void DeleteAs(void* p) { delete static_cast<T*>(p); }

    int AddEntry(std::string_view key, void* object, Deleter deleter);
    void InsertEntry(int index, std::string_view key, void* object, Deleter deleter);
    void SetEntryObject(int index, void* object, Deleter deleter);
    void Check(int index) const;
    bool KeysEqual(std::string_view a, std::string_view b) const;

    std::vector<Item> items_;
    std::uint64_t generation_ = 0;
    bool caseSensitive_ = false;
    bool sorted_ = false;
    Duplicates duplicates_ = Duplicates::Ignore;
};

} // namespace rtl
