#pragma once
// Field and parameter kinds of the dataset model, and the result (column descriptions and rows)
// that every backend hands to the datasets.
#include "platform/rtl/Variant.h"

#include <cstdint>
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
};

// Options of the filter text (the platform's foCaseInsensitive / foNoPartialCompare).
struct FilterOptions {
    bool caseInsensitive = false;
    bool noPartialCompare = false; // true: a trailing "*" in a filter text is a plain character
};

using Row = std::vector<rtl::Variant>;

// The rows and column descriptions a dataset reads at Open.
struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<Row> rows;
};

} // namespace data
