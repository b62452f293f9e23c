#include "core/TKLIntegerRecord.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/rtl/Variant.h"

namespace {
// A dataset field with a value or NULL; reading a NULL field gives the null readings.
class CampoFinto {
public:
    explicit CampoFinto(rtl::Variant valore) : valore_(std::move(valore)) {}
    bool IsNull() const { return valore_.IsNull(); }
    int32_t AsInteger() const { return valore_.AsInteger(); }
    std::string AsString() const { return valore_.AsString(); }
    rtl::TDateTime AsDateTime() const { return valore_.AsDateTime(); }

private:
    rtl::Variant valore_;
};
} // namespace

TEST(TKLIntegerRecord, NullAndZeroAreTold) {
    TKLIntegerRecord r;
    EXPECT_TRUE(r.IsNull);
    r.LeggiDaCampo(CampoFinto(0));
    EXPECT_EQ(r.Value, 0);
    EXPECT_FALSE(r.IsNull);
    r.LeggiDaCampo(CampoFinto(42));
    EXPECT_EQ(r.Value, 42);
    const CampoFinto nullo{rtl::Variant()};
    r.LeggiDaCampo(&nullo);
    EXPECT_EQ(r.Value, 0);
    EXPECT_TRUE(r.IsNull);
    r.Value = 7;
    r.IsNull = false;
    const TKLIntegerRecord copia = r;
    r.Azzera();
    EXPECT_EQ(r.Value, 0);
    EXPECT_TRUE(r.IsNull);
    EXPECT_EQ(copia.Value, 7);
}

TEST(TKLStringRecord, KeepsTheWholeText) {
    TKLStringRecord r;
    CampoFinto testo("\xE2\x82\xAC \xCE\xA9"); // euro sign and a Greek letter
    r.LeggiDaCampo(&testo);
    EXPECT_EQ(r.Value, "\xE2\x82\xAC \xCE\xA9");
    EXPECT_FALSE(r.IsNull);
    r.LeggiDaCampo(CampoFinto(rtl::Variant()));
    EXPECT_EQ(r.Value, "");
    EXPECT_TRUE(r.IsNull);
    r.Value = "x";
    r.IsNull = false;
    r.Azzera();
    EXPECT_EQ(r.Value, "");
    EXPECT_TRUE(r.IsNull);
}

TEST(TKLDateTimeRecord, ReadsDatesAndNulls) {
    TKLDateTimeRecord r;
    r.LeggiDaCampo(CampoFinto(rtl::Variant::FromDate(-1.25)));
    EXPECT_EQ(r.Value, -1.25);
    EXPECT_FALSE(r.IsNull);
    r.LeggiDaCampo(CampoFinto(rtl::Variant()));
    EXPECT_EQ(r.Value, 0.0);
    EXPECT_TRUE(r.IsNull);
    const CampoFinto* nessuno = nullptr;
    EXPECT_THROW(r.LeggiDaCampo(nessuno), rtl::Exception);
}
