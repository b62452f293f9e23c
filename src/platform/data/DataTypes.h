#pragma once
// Field and parameter kinds of the dataset model, and the result (column descriptions and rows)
// that every backend hands to the datasets.
#include "platform/rtl/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace data {

// Kinds of field values, named after the platform's field classes.
enum class FieldType {
    Unknown,
    String,     // narrow ("ANSI") text: CHAR, VARCHAR
    WideString, // Unicode text: NCHAR, NVARCHAR
    Memo,       // long narrow text: TEXT, VARCHAR(MAX)
    WideMemo,   // long Unicode text: NTEXT, NVARCHAR(MAX)
    Smallint,   // signed 16-bit
    Integer,    // signed 32-bit
    Word,       // unsigned 16-bit (and TINYINT)
    LargeInt,   // signed 64-bit
    Float,      // double (FLOAT, REAL, DECIMAL, NUMERIC, MONEY)
    Currency,   // fixed point, four decimals
    Boolean,    // BIT
    DateTime,   // DATETIME, DATE, SMALLDATETIME
    Bytes,      // BINARY, VARBINARY, IMAGE
    Variant     // untyped (parameters only)
};

// Direction of a parameter.
enum class ParamType { Unknown, Input, Output, InputOutput, Result };

// Text name of a field type ("String", "Integer", ...), for messages.
const char* FieldTypeName(FieldType type);

// True for the four text kinds.
bool IsTextType(FieldType type);
// True for the Unicode text kinds.
bool IsWideType(FieldType type);
// True for Smallint, Integer, Word, LargeInt.
bool IsIntegerType(FieldType type);

// One column of a result set as the backend describes it.
struct ColumnInfo {
    std::string name;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters for text kinds, 0 otherwise
    bool required = false;
    bool operator==(const ColumnInfo&) const = default;
};

// The column descriptions of a result, read as a vector. A copy shares them (a prepared statement
// hands the same columns to each of its results, and a dataset reopened keeps them without
// copying a name); Edit gives a list of one's own, copied first when it is shared.
class ColumnList {
public:
    ColumnList() = default;
    ColumnList(std::vector<ColumnInfo> columns) // NOLINT(google-explicit-constructor): a list is one
        : list_(std::make_shared<std::vector<ColumnInfo>>(std::move(columns))) {}

    const std::vector<ColumnInfo>& List() const { return list_ ? *list_ : Empty(); }
    operator const std::vector<ColumnInfo>&() const { return List(); } // NOLINT(google-explicit-constructor)
    size_t size() const { return List().size(); }
    bool empty() const { return List().empty(); }
    const ColumnInfo& operator[](size_t i) const { return List()[i]; }
    std::vector<ColumnInfo>::const_iterator begin() const { return List().begin(); }
    std::vector<ColumnInfo>::const_iterator end() const { return List().end(); }
    void clear() { list_.reset(); }
    // Whether both are the very same list (not a copy of the same columns).
    bool SameList(const ColumnList& other) const { return list_ && list_ == other.list_; }

    std::vector<ColumnInfo>& Edit() {
        if (!list_)
            list_ = std::make_shared<std::vector<ColumnInfo>>();
        else if (list_.use_count() > 1)
            list_ = std::make_shared<std::vector<ColumnInfo>>(*list_);
        return *list_;
    }

private:
    static const std::vector<ColumnInfo>& Empty() {
        static const std::vector<ColumnInfo> none;
        return none;
    }
    std::shared_ptr<std::vector<ColumnInfo>> list_;
};

// Options of the filter text (the platform's foCaseInsensitive / foNoPartialCompare).
struct FilterOptions {
    bool caseInsensitive = false;
    bool noPartialCompare = false; // true: a trailing "*" in a filter text is a plain character
};

using Row = std::vector<rtl::Variant>;

// The rows and column descriptions a dataset reads at Open.
struct ResultSet {
    ColumnList columns;
    std::vector<Row> rows;
};

} // namespace data
