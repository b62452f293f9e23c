#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/KLCifratura.h"

namespace {

TEST(KLCifratura, McccShiftsOnlyLowerCaseLetters) {
    const std::string plain = "Abc-XYZ-09-xyz";
    const std::string cipher = EncipherMccc(plain);
    EXPECT_NE(cipher, plain);
    ASSERT_EQ(cipher.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const bool lower = plain[i] >= 'a' && plain[i] <= 'z';
        if (lower) {
            EXPECT_NE(cipher[i], plain[i]) << i;
            EXPECT_TRUE(cipher[i] >= 'a' && cipher[i] <= 'z') << i;
        } else {
            EXPECT_EQ(cipher[i], plain[i]) << i;
        }
    }
    EXPECT_EQ(KLDecifraMccc(cipher), plain);
}

TEST(KLCifratura, McbfRoundTripsShortLongAndEmptyTexts) {
    for (const std::string plain :
         {"", "p", "segreto", "fourteen-chars", "exactly15chars!", "a much longer password 123", "àccénto €",
          "!?M?!x", "a long password with !?M?! inside"}) {
        const std::string a = EncipherMcbf(plain);
        const std::string b = EncipherMcbf(plain);
        EXPECT_NE(a, b) << plain; // random filler and chaining vector
        EXPECT_EQ(KLDecifraMcbf(a), plain) << plain;
        EXPECT_EQ(KLDecifraMcbf(b), plain) << plain;
        if (plain.size() >= 7) {
            EXPECT_EQ(a.find(plain), std::string::npos) << plain; // not readable in the text
        }
    }
}

TEST(KLCifratura, McbfShortTextsArePaddedLongTextsAreNot) {
    // 20 padded bytes -> chaining block + 3 blocks + tag = 40 bytes; 15 bytes -> 8+16+8 = 32 bytes.
    auto decodedLength = [](const std::string& b64) {
        std::size_t pad = 0;
        while (!b64.empty() && b64[b64.size() - 1 - pad] == '=')
            ++pad;
        return b64.size() / 4 * 3 - pad;
    };
    EXPECT_EQ(decodedLength(EncipherMcbf("abc")), 40u);
    EXPECT_EQ(decodedLength(EncipherMcbf("exactly15chars!")), 32u);
}

TEST(KLCifratura, McbfReturnsATextThatIsNotAValidEncipheredValueUnchanged) {
    // A plain password in a file marked as enciphered keeps working; an altered or foreign text is
    // not turned into some other password, and deciphering never raises.
    const std::string good = EncipherMcbf("password-del-db");
    ASSERT_EQ(KLDecifraMcbf(good), "password-del-db");
    for (std::size_t i = 0; i + 2 < good.size(); ++i) {
        std::string bad = good;
        bad[i] = bad[i] == 'A' ? 'B' : 'A';
        EXPECT_EQ(KLDecifraMcbf(bad), bad) << i;
    }
    EXPECT_EQ(KLDecifraMcbf(""), ""); // an empty value is no password
    const std::string cases[] = {
        "plainpassword",                    // not Base64 of a valid length
        "Segreta-1",                        // a plain password with a hyphen
        "pass word=",                       // character outside the alphabet
        "QUJDREVGR0g=",                     // valid Base64, too short
        "QUJDREVGR0hJSktMTU5PUFFSU1RVVldY", // valid Base64 of 24 bytes, not enciphered by us
        good.substr(0, good.size() - 4),    // truncated
        good + "QUJD",                      // extended
    };
    for (const auto& text : cases) {
        EXPECT_EQ(KLDecifraMcbf(text), text) << text;
        EXPECT_EQ(TCrittografia("mcbf").Decifra(text), text) << text;
    }
}

TEST(KLCifratura, McbfKeyTextIsASetting) {
    const std::string cipher = EncipherMcbf("segreto");
    setenv("KELO_CIPHER_KEY", "0123456789ABCDE", 1);
    EXPECT_EQ(KLDecifraMcbf(cipher), cipher) << "made with another key: not a value of this key";
    const std::string other = EncipherMcbf("segreto");
    EXPECT_EQ(KLDecifraMcbf(other), "segreto");
    unsetenv("KELO_CIPHER_KEY");
    EXPECT_EQ(KLDecifraMcbf(cipher), "segreto");
}

TEST(KLCifratura, MethodIsChosenByNameInAnyCase) {
    EXPECT_EQ(TCrittografia("MCCC").Decifra(EncipherMccc("abc")), "abc");
    EXPECT_EQ(TCrittografia("McBf").Decifra(EncipherMcbf("abc")), "abc");
    try {
        TCrittografia("rot13");
        FAIL() << "unknown method accepted";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Metodo di cifratura <rot13> non supportato.");
    }
}

class KLDecifraConIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kelo-cipher-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        ini_ = (dir_ / "KELO.INI").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& text) { std::ofstream(ini_) << text; }

    std::filesystem::path dir_;
    std::string ini_;
};

TEST_F(KLDecifraConIniTest, UsesTheMethodOfTheFile) {
    Write("[SICUREZZA]\r\nCriptato=1\r\nMC=mcbf\r\n");
    EXPECT_EQ(KLDecifraConIni(ini_, EncipherMcbf("pw")), "pw");
    Write("[SICUREZZA]\r\nMC = MCCC \r\n");
    EXPECT_EQ(KLDecifraConIni(ini_, EncipherMccc("abc-XY")), "abc-XY");
}

TEST_F(KLDecifraConIniTest, MissingMethodOrFileRaises) {
    Write("[SICUREZZA]\r\nCriptato=1\r\n");
    EXPECT_THROW(KLDecifraConIni(ini_, EncipherMcbf("pw")), rtl::Exception);
    EXPECT_THROW(KLDecifraConIni((dir_ / "missing.ini").string(), "x"), rtl::Exception);
}

TEST_F(KLDecifraConIniTest, APasswordThatDoesNotDecipherIsTakenAsItStands) {
    Write("[SICUREZZA]\r\nCriptato=1\r\nMC=mcbf\r\n");
    EXPECT_EQ(KLDecifraConIni(ini_, "plain-password"), "plain-password");
    std::string cipher = EncipherMcbf("pw");
    cipher[3] = cipher[3] == 'z' ? 'y' : 'z';
    EXPECT_EQ(KLDecifraConIni(ini_, cipher), cipher);
}

} // namespace
