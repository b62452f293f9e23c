#include "core/KLLogSupporto.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

TEST(TextForLog, PasswordsOfConnectStringsAreMasked) {
    struct Caso {
        const char* testo;
        const char* atteso;
    };
    const Caso casi[] = {
        {"DRIVER=FreeTDS;SERVER=db;UID=sa;PWD=Segreto1;DATABASE=erp",
         "DRIVER=FreeTDS;SERVER=db;UID=sa;PWD=***;DATABASE=erp"},
        {"Errore: PWD=Segreto1", "Errore: PWD=***"},
        {"2024-05-17 | TRACE | x | pwd = Segreto1;Server=db", "2024-05-17 | TRACE | x | pwd =***;Server=db"},
        // A braced or quoted value is hidden whole, its doubled closing characters
        // and whatever follows the closing character up to the next ";" included.
        {"Password={a;b}c};UID=sa", "Password=***;UID=sa"},
        {"PWD={ab}}cd};UID=sa", "PWD=***;UID=sa"},
        {"Errore: PWD={}};x}};y};UID=sa", "Errore: PWD=***;UID=sa"},
        {"Provider=SQLOLEDB;Password=\"a b;c\";User ID=sa", "Provider=SQLOLEDB;Password=***;User ID=sa"},
        {"Password=\"a\"\"b;c\";User ID=sa", "Password=***;User ID=sa"},
        {"Password='it''s;x';User ID=sa", "Password=***;User ID=sa"},
        {"PWD={a\r\nb};UID=sa\r\nriga", "PWD=***;UID=sa\r\nriga"},
        // A value never closed is hidden to the end of the text.
        {"PWD={ab;UID=sa\r\nriga", "PWD=***"},
        {"PWD=\"ab;UID=sa", "PWD=***"},
        {"PASSWORD=x\r\nriga seguente", "PASSWORD=***\r\nriga seguente"},
        // A connect string written in XML text: the references of its "<", ">" and "&" belong to
        // the value (an embedded database's password as the host wrote it, and SQL Server's as the
        // driver's connect string writes it).
        {"<Connessione>Data Source=k.db;Password=p&lt;ss&gt;word123;APP=Kelo</Connessione>",
         "<Connessione>Data Source=k.db;Password=***;APP=Kelo</Connessione>"},
        {"<Connessione>Data Source=k.db;Password=p&lt;ss&gt;word123</Connessione>",
         "<Connessione>Data Source=k.db;Password=***"},
        {"PWD=a&amp;b&#60;c&#x3E;d&quot;;APP=Kelo", "PWD=***;APP=Kelo"},
        {"PWD={p&lt;ss;w&amp;rd};APP=Kelo", "PWD=***;APP=Kelo"},
        {"PWD=a&b;c=d;e&x;f", "PWD=***;c=d;e&x;f"},
        {"Password=Segreto&lt;\r\nriga", "Password=***\r\nriga"},
        {"UserPassword=x;MyPwd=y", "UserPassword=x;MyPwd=y"},
        {"nessuna password qui", "nessuna password qui"},
        {"PWD", "PWD"},
        {"Pwd=", "Pwd=***"},
        {"", ""},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(TextForLog(caso.testo), caso.atteso) << caso.testo;
}

TEST(NewGuidText, BracedUpperCaseAndNew) {
    const std::regex forma(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
    std::set<std::string> visti;
    for (int i = 0; i < 100; ++i) {
        const std::string guid = NewGuidText();
        EXPECT_TRUE(std::regex_match(guid, forma)) << guid;
        visti.insert(guid);
    }
    EXPECT_EQ(visti.size(), 100u);
}

} // namespace
