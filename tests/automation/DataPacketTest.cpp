// The XML data packet of the SQL pass-through: field definitions with types and widths, one row
// element per record, NULLs left out, "." decimals, escaped values, well-formed for any column.
#include "automation/DataPacket.h"
#include "core/TQueryW9.h"
#include "fixtures/TestDatabase.h"
#include "fixtures/TextFiles.h"
#include "platform/rtl/RegionalSettings.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A golden packet: one line (the file's final line break is not part of it).
std::string Golden(const std::string& name) {
    std::string text = fixtures::ReadFile(std::string(KELO_SOURCE_DIR) + "/tests/automation/golden/" + name);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The packet as a parsed document: the FIELD elements and the ROW elements' attributes.
struct Parsed {
    bool wellFormed = false;
    std::vector<std::map<std::string, std::string>> fields;
    std::vector<std::map<std::string, std::string>> rows;
};

std::map<std::string, std::string> Attributes(xmlNode* node) {
    std::map<std::string, std::string> out;
    for (xmlAttr* a = node->properties; a; a = a->next) {
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        out[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
    }
    return out;
}

void Walk(xmlNode* node, Parsed& p) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        const std::string name = reinterpret_cast<const char*>(node->name);
        if (name == "FIELD") p.fields.push_back(Attributes(node));
        if (name == "ROW") p.rows.push_back(Attributes(node));
        Walk(node->children, p);
    }
}

Parsed Parse(const std::string& xml) {
    Parsed p;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "packet.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) return p;
    p.wellFormed = true;
    Walk(xmlDocGetRootElement(doc.get()), p);
    return p;
}

class DataPacket : public ::testing::Test {
protected:
    std::string Packet(const std::string& sql) {
        if (!connection_) connection_ = db_.Connect();
        TQueryW9 query;
        query.SetConnection(connection_.get());
        query.SQL.Add(sql);
        query.Open();
        return automation::DataPacketXml(query);
    }

    fixtures::TestDatabase db_;
    std::unique_ptr<data::Connection> connection_;
};

TEST_F(DataPacket, MixedColumnsMatchTheGoldenPacket) {
    db_.Exec("CREATE TABLE packet_righe (c_codice VARCHAR(20), n_quantita INT, n_prezzo FLOAT, "
             "dt_consegna DATETIME, ds_nota VARCHAR(40))");
    db_.Exec("INSERT INTO packet_righe VALUES ('A&B <1>', 3, 1249.5, '2026-03-01 10:20:30.123', "
             "'riga \"uno\"' || char(13) || char(10) || 'seconda')");
    db_.Exec("INSERT INTO packet_righe VALUES ('SEDIA', NULL, 0.1, NULL, NULL)");
    db_.Exec("INSERT INTO packet_righe VALUES (NULL, -7, NULL, '2026-12-31 00:00:00.000', 'l''ultima')");

    const std::string packet = Packet("SELECT c_codice, n_quantita, n_prezzo, dt_consegna, ds_nota "
                                      "FROM packet_righe ORDER BY n_prezzo DESC");
    EXPECT_EQ(packet, Golden("data_packet_mixed.xml"));

    // What a reader of the packet gets back: the original texts, NULL columns absent.
    const Parsed parsed = Parse(packet);
    ASSERT_TRUE(parsed.wellFormed);
    ASSERT_EQ(parsed.rows.size(), 3u);
    EXPECT_EQ(parsed.rows[0].at("c_codice"), "A&B <1>");
    EXPECT_EQ(parsed.rows[0].at("ds_nota"), "riga \"uno\"\r\nseconda");
    EXPECT_EQ(parsed.rows[1].count("n_quantita"), 0u);
    EXPECT_EQ(parsed.rows[1].count("dt_consegna"), 0u);
    EXPECT_EQ(parsed.rows[2].count("c_codice"), 0u);
    EXPECT_EQ(parsed.rows[2].at("ds_nota"), "l'ultima");
}

TEST_F(DataPacket, EmptyResultStillListsItsFields) {
    db_.Exec("CREATE TABLE packet_vuota (c_codice VARCHAR(12), n_valore INT, dt_valore DATETIME)");
    const std::string packet = Packet("SELECT c_codice, n_valore, dt_valore FROM packet_vuota");
    EXPECT_EQ(packet, Golden("data_packet_empty.xml"));
}

TEST_F(DataPacket, FieldTypesOfTheDeclaredColumnTypes) {
    db_.Exec("CREATE TABLE packet_tipi (a SMALLINT, b INT, c TINYINT, d BIGINT, e FLOAT, f DECIMAL(10,2), "
             "g BIT, h DATETIME, i VARCHAR(7), j NVARCHAR(7), k TEXT, l NTEXT, m VARBINARY(4))");
    db_.Exec("INSERT INTO packet_tipi VALUES (-2, 70000, 200, 5000000000, 2.5, 3.25, 1, "
             "'2026-01-02 03:04:05.006', 'abc', 'àé', 'memo', 'memo wide', x'00FF10')");
    db_.Exec("INSERT INTO packet_tipi (g) VALUES (0)");
    const Parsed p = Parse(Packet("SELECT * FROM packet_tipi ORDER BY g DESC"));
    ASSERT_TRUE(p.wellFormed);
    struct Case {
        const char* column;
        const char* fieldtype;
        const char* subtype; // "" for none
        const char* width;   // "" for none
        const char* value;
    };
    const Case cases[] = {
        {"a", "i2", "", "", "-2"},
        {"b", "i4", "", "", "70000"},
        {"c", "ui2", "", "", "200"},
        {"d", "i8", "", "", "5000000000"},
        {"e", "r8", "", "", "2.5"},
        {"f", "r8", "", "", "3.25"},
        {"g", "boolean", "", "", "TRUE"},
        {"h", "dateTime", "", "", "20260102T03:04:05006"},
        {"i", "string", "", "7", "abc"},
        {"j", "string.uni", "", "14", "àé"},
        {"k", "bin.hex", "Text", "", "memo"},
        {"l", "bin.hex", "WideText", "", "memo wide"},
        {"m", "bin.hex", "Binary", "", "00FF10"},
    };
    ASSERT_EQ(p.fields.size(), std::size(cases));
    ASSERT_EQ(p.rows.size(), 2u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.column);
        auto field = p.fields[i];
        EXPECT_EQ(field["attrname"], c.column);
        EXPECT_EQ(field["fieldtype"], c.fieldtype);
        EXPECT_EQ(field["SUBTYPE"], c.subtype);
        EXPECT_EQ(field["WIDTH"], c.width);
        EXPECT_EQ(p.rows[0].at(c.column), c.value);
    }
    EXPECT_EQ(p.rows[1].at("g"), "FALSE");
    EXPECT_EQ(p.rows[1].size(), 1u); // every other column of that row is NULL
}

TEST_F(DataPacket, NumbersUseAFullStopWhateverTheRegionalSettings) {
    rtl::RegionalSettings& settings = rtl::Settings();
    const char saved = settings.DecimalSeparator;
    settings.DecimalSeparator = ',';
    const Parsed p =
        Parse(Packet("SELECT CAST(1234.5 AS FLOAT) AS n_valore, CAST(-0.125 AS FLOAT) AS n_altro"));
    settings.DecimalSeparator = saved;
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].at("n_valore"), "1234.5");
    EXPECT_EQ(p.rows[0].at("n_altro"), "-0.125");
}

TEST_F(DataPacket, ColumnNamesThatAreNoXmlNamesKeepThePacketWellFormed) {
    const std::string packet =
        Packet("SELECT 1 AS [a b], 2 AS x, 3 AS x, 4 AS [1st], count(*) FROM tab_utenti");
    const Parsed p = Parse(packet);
    ASSERT_TRUE(p.wellFormed) << packet;
    ASSERT_EQ(p.fields.size(), 5u);
    ASSERT_EQ(p.rows.size(), 1u);
    std::vector<std::string> names;
    for (const auto& f : p.fields)
        names.push_back(f.at("attrname"));
    EXPECT_EQ(names,
              (std::vector<std::string>{"a_x0020_b", "x", "x_1", "_x0031_st", "count_x0028__x002A__x0029_"}));
    EXPECT_EQ(p.rows[0].at("x"), "2");
    EXPECT_EQ(p.rows[0].at("x_1"), "3");
    EXPECT_EQ(p.rows[0].at("count_x0028__x002A__x0029_"), "0");
}

TEST_F(DataPacket, ControlCharactersThatXmlCannotCarryAreLeftOut) {
    const Parsed p = Parse(Packet("SELECT 'a' || char(1) || 'b' || char(9) || 'c' AS ds_testo"));
    ASSERT_TRUE(p.wellFormed);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].at("ds_testo"), "ab\tc");
}

TEST_F(DataPacket, TextThatIsNotUtf8AndNamesOutsideXmlKeepThePacketWellFormed) {
    // A byte that is not UTF-8 reads as U+FFFD; U+FFFE cannot stand in XML; U+00D7 (the sign x)
    // and a no-break space are no name characters; a stray byte in a name reads as U+FFFD.
    const std::string packet = Packet("SELECT CAST(x'41ff42' AS TEXT) AS ds_testo, "
                                      "'x' || char(65534) || 'y' AS ds_altro, 1 AS [a\xc3\x97"
                                      "b], "
                                      "2 AS [\xc2\xa0"
                                      "c], 3 AS [\x86]");
    const Parsed p = Parse(packet);
    ASSERT_TRUE(p.wellFormed) << packet;
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].at("ds_testo"), "A\xef\xbf\xbd"
                                        "B");
    EXPECT_EQ(p.rows[0].at("ds_altro"), "xy");
    std::vector<std::string> names;
    for (const auto& f : p.fields)
        names.push_back(f.at("attrname"));
    EXPECT_EQ(names,
              (std::vector<std::string>{"ds_testo", "ds_altro", "a_x00D7_b", "_x00A0_c", "\xef\xbf\xbd"}));
    EXPECT_EQ(p.rows[0].at("a_x00D7_b"), "1");
}

// Binary values of expressions come out as binary fields, as declared binary columns do.
TEST_F(DataPacket, BinaryValuesOfExpressionsAreBinaryFields) {
    const Parsed p = Parse(Packet("SELECT x'00FF10414243' AS b_dati, zeroblob(3) AS b_zeri, "
                                  "CASE WHEN 1 = 0 THEN x'01' END AS b_nullo"));
    ASSERT_TRUE(p.wellFormed);
    ASSERT_EQ(p.fields.size(), 3u);
    EXPECT_EQ(p.fields[0].at("fieldtype"), "bin.hex");
    EXPECT_EQ(p.fields[0].at("SUBTYPE"), "Binary");
    EXPECT_EQ(p.fields[1].at("SUBTYPE"), "Binary");
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].at("b_dati"), "00FF10414243");
    EXPECT_EQ(p.rows[0].at("b_zeri"), "000000");
    EXPECT_EQ(p.rows[0].count("b_nullo"), 0u);
}

// Every character XML 1.0 cannot carry is left out (or read as U+FFFD), so that an XML parser
// always reads the packet: the non-characters U+FFFE and U+FFFF, surrogates written alone
// (or in pairs, as CESU-8 writes them), the NUL and the other control characters.
TEST_F(DataPacket, CharactersXmlCannotCarryNeverReachThePacket) {
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"char(65534)", ""},
        {"char(65535)", ""},
        {"'a' || char(55296) || 'b'", "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
                                      "b"},
        {"char(57343)", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"CAST(x'eda0bdedb880' AS TEXT)",
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"'x' || char(0) || 'y'", "xy"},
        {"char(27, 65, 127)", "A\x7f"},
        {"char(65533, 1114111)", "\xef\xbf\xbd\xf4\x8f\xbf\xbf"},
    };
    for (const auto& c : cases) {
        const std::string sql = std::string("SELECT ") + c.expression + " AS ds_testo, 1 AS n_uno";
        const std::string packet = Packet(sql);
        const Parsed p = Parse(packet);
        ASSERT_TRUE(p.wellFormed) << c.expression << ": " << packet;
        ASSERT_EQ(p.rows.size(), 1u) << c.expression;
        EXPECT_EQ(p.rows[0].count("ds_testo") ? p.rows[0].at("ds_testo") : "", c.value) << c.expression;
        EXPECT_EQ(p.fields.size(), 2u) << c.expression;
    }
}

} // namespace
