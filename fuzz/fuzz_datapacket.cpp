// The XML data packet on any column names and values: the packet is always well-formed XML
// (checked by libxml2), has one FIELD per column and one ROW per record, and every text value
// reads back from its attribute as it was, less what XML 1.0 cannot carry.
//
// Input: the first line holds the columns, separated by TAB, each a type letter and its name
// (s string, w wide string, m memo, n wide memo, i integer, l large integer, f float,
// c currency, b boolean, d date, x bytes); every further line is a record, values separated by
// TAB, "\N" for NULL.
#include "automation/DataPacket.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == separator) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

data::FieldType TypeOf(char letter) {
    using T = data::FieldType;
    switch (letter) {
    case 'w':
        return T::WideString;
    case 'm':
        return T::Memo;
    case 'n':
        return T::WideMemo;
    case 'i':
        return T::Integer;
    case 'l':
        return T::LargeInt;
    case 'f':
        return T::Float;
    case 'c':
        return T::Currency;
    case 'b':
        return T::Boolean;
    case 'd':
        return T::DateTime;
    case 'x':
        return T::Bytes;
    default:
        return T::String;
    }
}

bool IsText(data::FieldType t) {
    using T = data::FieldType;
    return t == T::String || t == T::WideString || t == T::Memo || t == T::WideMemo;
}

// What an attribute holding this text gives back: the text less the characters XML 1.0
// cannot carry (control characters other than TAB, CR, LF; U+FFFE and U+FFFF), with each byte
// that is not UTF-8 read as U+FFFD.
bool Carried(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

std::string Expected(std::string_view text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = rtl::DecodeUtf8(text, pos);
        if (Carried(c)) rtl::AppendUtf8(out, c);
    }
    return out;
}

// A dataset over given columns and rows, as a query's result arrives (duplicate names and all).
class Result : public data::Dataset {
public:
    data::ResultSet result;

protected:
    void InternalOpen(data::ResultSet& out) override { out = result; }
};

rtl::Variant Value(data::FieldType type, const std::string& text) {
    using T = data::FieldType;
    switch (type) {
    case T::Integer:
    case T::LargeInt:
        return rtl::Variant(static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10)));
    case T::Float:
    case T::Currency:
        return rtl::Variant(std::strtod(text.c_str(), nullptr));
    case T::DateTime:
        return rtl::Variant::FromDate(std::strtod(text.c_str(), nullptr));
    case T::Boolean:
        return rtl::Variant(!text.empty() && text[0] == '1');
    default:
        return rtl::Variant(text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const std::vector<std::string_view> lines = Split(input, '\n');
    Result table;
    std::vector<data::FieldType> types;
    for (std::string_view column : Split(lines[0], '\t')) {
        if (types.size() == 16) break;
        const data::FieldType type = TypeOf(column.empty() ? 's' : column[0]);
        table.result.columns.Edit().push_back(
            {std::string(column.empty() ? column : column.substr(1)), type, 20, false});
        types.push_back(type);
    }
    for (size_t r = 1; r < lines.size() && r <= 16; ++r) {
        const std::vector<std::string_view> values = Split(lines[r], '\t');
        data::Row row(types.size());
        for (size_t c = 0; c < types.size() && c < values.size(); ++c)
            if (values[c] != "\\N") row[c] = Value(types[c], std::string(values[c]));
        table.result.rows.push_back(std::move(row));
    }
    try {
        table.Open();
    } catch (const std::exception&) {
        return 0; // columns the dataset model refuses
    }
    // What the packet must carry: the values as the dataset gives them (nullopt: NULL).
    std::vector<std::vector<std::optional<std::string>>> records;
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::optional<std::string>> record;
        for (size_t c = 0; c < types.size(); ++c) {
            const data::Field& field = *table.Fields(static_cast<int>(c));
            if (field.IsNull())
                record.emplace_back();
            else
                record.emplace_back(IsText(types[c]) ? field.AsString() : std::string());
        }
        records.push_back(std::move(record));
    }

    std::string xml;
    try {
        xml = automation::DataPacketXml(table);
    } catch (const std::exception&) {
        return 0; // a value its column cannot hold (a date out of range): refused, not written
    }
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "packet.xml", "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) std::abort(); // not well-formed
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr metadata = root ? root->children : nullptr;
    xmlNodePtr rowdata = metadata ? metadata->next : nullptr;
    if (!rowdata || std::strcmp(reinterpret_cast<const char*>(rowdata->name), "ROWDATA") != 0) std::abort();
    std::vector<std::string> names;
    for (xmlNodePtr f = metadata->children->children; f; f = f->next) {
        xmlChar* name = xmlGetProp(f, BAD_CAST "attrname");
        names.emplace_back(reinterpret_cast<const char*>(name));
        xmlFree(name);
    }
    if (names.size() != types.size()) std::abort();
    size_t r = 0;
    for (xmlNodePtr row = rowdata->children; row; row = row->next, ++r) {
        if (r >= records.size()) std::abort();
        for (size_t c = 0; c < types.size(); ++c) {
            const std::optional<std::string>& value = records[r][c];
            xmlChar* read = xmlGetProp(row, BAD_CAST names[c].c_str());
            const bool present = read != nullptr;
            const std::string got = present ? reinterpret_cast<const char*>(read) : "";
            xmlFree(read);
            if (present != value.has_value()) std::abort();
            if (value && IsText(types[c]) && got != Expected(*value)) std::abort();
        }
    }
    if (r != records.size()) std::abort();
    xmlFreeDoc(doc);
    return 0;
}
