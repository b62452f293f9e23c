#include "automation/DataPacket.h"

#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

namespace automation {

namespace {

struct FieldType {
    const char* fieldtype;
    const char* subtype; // nullptr: none
    int width;           // 0: no WIDTH attribute
};

FieldType PacketType(const data::Field& field) {
    using T = data::FieldType;
    const int size = field.Size() > 0 ? field.Size() : 1;
    switch (field.DataType()) {
    case T::WideString:
        return {"string.uni", nullptr, size * 2};
    case T::Memo:
        return {"bin.hex", "Text", 0};
    case T::WideMemo:
        return {"bin.hex", "WideText", 0};
    case T::Smallint:
        return {"i2", nullptr, 0};
    case T::Integer:
        return {"i4", nullptr, 0};
    case T::Word:
        return {"ui2", nullptr, 0};
    case T::LargeInt:
        return {"i8", nullptr, 0};
    case T::Float:
        return {"r8", nullptr, 0};
    case T::Currency:
        return {"r8", "Money", 0};
    case T::Boolean:
        return {"boolean", nullptr, 0};
    case T::DateTime:
        return {"dateTime", nullptr, 0};
    case T::Bytes:
        return {"bin.hex", "Binary", 0};
    case T::String:
    case T::Unknown:
    case T::Variant:
        break;
    }
    return {"string", nullptr, size};
}

// XML 1.0 name characters (fifth edition), without ':' (a namespace separator).
bool IsNameStart(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool IsNameChar(char32_t c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The column name as an XML attribute name: characters that cannot stand where they are
// become _xHHHH_ (their code point; U+FFFD for a byte that is not UTF-8). The name xmlns cannot
// stand as an attribute's either, since it declares a namespace: its first letter is written so.
// (A name with a prefix, xmlns:a, has its ':' written so, as every ':'.)
std::string XmlName(const std::string& name, int index) {
    if (name.empty()) return "COLUMN" + std::to_string(index + 1);
    if (name == "xmlns") return "_x0078_mlns";
    std::string out;
    std::size_t pos = 0;
    while (pos < name.size()) {
        const bool first = pos == 0;
        const char32_t c = rtl::DecodeUtf8(name, pos);
        if (first ? IsNameStart(c) : IsNameChar(c)) {
            rtl::AppendUtf8(out, c);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "_x%04X_", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

std::string NumberText(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

std::string DateTimeText(rtl::TDateTime value) {
    int y, m, d, h, mi, s, ms;
    rtl::DecodeDate(value, y, m, d);
    rtl::DecodeTime(value, h, mi, s, ms);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d:%02d:%02d%03d", y, m, d, h, mi, s, ms);
    return buf;
}

std::string HexText(const std::string& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// Whether a declared whole-number type (i2, ui2, i4, i8) holds a value.
bool Holds(const char* type, int64_t value) {
    if (type[0] == 'u') return value >= 0 && value <= UINT16_MAX;
    if (type[1] == '2') return value >= INT16_MIN && value <= INT16_MAX;
    if (type[1] == '4') return value >= INT32_MIN && value <= INT32_MAX;
    return true;
}

std::string ValueText(const data::Field& field) {
    using T = data::FieldType;
    switch (field.DataType()) {
    case T::Smallint:
    case T::Integer:
    case T::Word:
    case T::LargeInt:
        return std::to_string(field.AsInt64());
    case T::Float:
    case T::Currency:
        return NumberText(field.AsFloat());
    case T::Boolean:
        return field.AsBoolean() ? "TRUE" : "FALSE";
    case T::DateTime:
        // A number that is no date fails the packet, as a text that is none does.
        return DateTimeText(rtl::ValidDateTime(field.AsDateTime()));
    case T::Bytes:
        return HexText(field.AsString());
    default:
        return field.AsString();
    }
}

} // namespace

DataPacketWriter::DataPacketWriter(const data::Dataset& dataset) : dataset_(dataset) {
    const int count = dataset.FieldCount();
    std::set<std::string> used;
    for (int i = 0; i < count; ++i) {
        const std::string base = XmlName(dataset.Fields(i)->FieldName(), i);
        std::string name = base;
        for (int n = 1; used.count(name) != 0; ++n)
            name = base + "_" + std::to_string(n);
        used.insert(name);
        names_.push_back(std::move(name));
    }

    out_ = R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)";
    for (int i = 0; i < count; ++i) {
        const FieldType type = PacketType(*dataset.Fields(i));
        out_ += "<FIELD attrname=\"";
        rtl::AppendXmlEscaped(out_, names_[static_cast<std::size_t>(i)]);
        out_ += "\" fieldtype=\"";
        const data::FieldType kind = dataset.Fields(i)->DataType();
        const bool narrow = kind == data::FieldType::Smallint || kind == data::FieldType::Integer ||
                            kind == data::FieldType::Word;
        narrowIndex_.push_back(narrow ? static_cast<int>(narrow_.size()) : -1);
        if (narrow) narrow_.push_back({out_.size(), type.fieldtype});
        out_ += type.fieldtype;
        out_ += '"';
        if (type.subtype) {
            out_ += " SUBTYPE=\"";
            out_ += type.subtype;
            out_ += '"';
        }
        if (type.width > 0) out_ += " WIDTH=\"" + std::to_string(type.width) + '"';
        out_ += "/>";
    }
    out_ += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    rowsStart_ = out_.size();
}

void DataPacketWriter::Row() {
    // The text grows four times over when full: every block it outgrows stays in the process's
    // memory until the allocator reuses it, and those blocks add up to a third of the text, not
    // to the whole text as when it doubles. The room not yet written is not touched.
    constexpr std::size_t kRoom = 4096;
    if (out_.capacity() - out_.size() < kRoom) out_.reserve(std::max(out_.capacity(), kRoom) * 4);
    out_ += "<ROW";
    const int count = static_cast<int>(names_.size());
    for (int i = 0; i < count; ++i) {
        const data::Field& field = *dataset_.Fields(i);
        if (field.IsNull()) continue;
        out_ += ' ';
        out_ += names_[static_cast<std::size_t>(i)];
        out_ += "=\"";
        if (const int narrow = narrowIndex_[static_cast<std::size_t>(i)]; narrow >= 0) {
            // Digits and a sign need no escaping.
            const int64_t value = field.AsInt64();
            Widen(narrow_[static_cast<std::size_t>(narrow)], value);
            out_ += std::to_string(value);
        } else {
            rtl::AppendXmlEscaped(out_, ValueText(field));
        }
        out_ += '"';
    }
    out_ += "/>";
    ++written_;
}

void DataPacketWriter::Widen(Narrow& field, int64_t value) {
    if (Holds(field.type, value)) return;
    const char* type = Holds("i4", value) ? "i4" : "i8";
    // The declaration is written again in place; what follows it moves with its length.
    const std::size_t before = std::strlen(field.type);
    const std::size_t after = std::strlen(type);
    out_.replace(field.at, before, type);
    for (Narrow& n : narrow_)
        if (n.at > field.at) n.at = n.at - before + after;
    rowsStart_ = rowsStart_ - before + after;
    field.type = type;
}

void DataPacketWriter::Foresee(int records) {
    if (written_ == 0 || records <= 0) return;
    const std::size_t perRow = (out_.size() - rowsStart_) / static_cast<std::size_t>(written_) + 1;
    const std::size_t rest = static_cast<std::size_t>(records) * perRow;
    out_.reserve(out_.size() + rest + rest / 8 + 64);
}

std::string DataPacketWriter::Finish() {
    out_ += "</ROWDATA></DATAPACKET>";
    return std::move(out_);
}

std::string DataPacketXml(data::Dataset& dataset) {
    DataPacketWriter packet(dataset);
    // After the first rows the text's final size is foreseen and reserved once, so that a long
    // packet is not copied again and again while it grows (nor held twice while it is copied).
    constexpr int kSampleRows = 64;
    const int total = dataset.RecordCount();
    int written = 0;
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        if (written++ == kSampleRows && total > kSampleRows) packet.Foresee(total - kSampleRows);
        packet.Row();
    }
    return packet.Finish();
}

} // namespace automation
