#include "platform/data/DataTypes.h"

namespace data {

const char* FieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Unknown:
        return "Unknown";
    case FieldType::String:
        return "String";
    case FieldType::WideString:
        return "WideString";
    case FieldType::Memo:
        return "Memo";
    case FieldType::WideMemo:
        return "WideMemo";
    case FieldType::Smallint:
        return "Smallint";
    case FieldType::Integer:
        return "Integer";
    case FieldType::Word:
        return "Word";
    case FieldType::LargeInt:
        return "LargeInt";
    case FieldType::Float:
        return "Float";
    case FieldType::Currency:
        return "Currency";
    case FieldType::Boolean:
        return "Boolean";
    case FieldType::DateTime:
        return "DateTime";
    case FieldType::Bytes:
        return "Bytes";
    case FieldType::Variant:
        return "Variant";
    }
    return "Unknown";
}

bool IsTextType(FieldType type) {
    return type == FieldType::String || type == FieldType::WideString || type == FieldType::Memo ||
           type == FieldType::WideMemo;
}

bool IsWideType(FieldType type) {
    return type == FieldType::WideString || type == FieldType::WideMemo;
}

bool IsIntegerType(FieldType type) {
    return type == FieldType::Smallint || type == FieldType::Integer || type == FieldType::Word ||
           type == FieldType::LargeInt;
}

} // namespace data
