// The root object's members about the dressing that need no element: the sales channel, before
// a session, in a session without a connection, and once connected.
#include "automation/TvkKelo.h"
#include "automation/WrapperTestSupport.h"
#include "core/TKLGestoreConnessioni.h"
#include "fixtures/TestDatabase.h"
#include "platform/com/Bstr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using wrappertest::TakeError;

class RootDressing : public ::testing::Test {
protected:
    void SetUp() override {
        setenv(TKLGestoreConnessioni::VariabilePercorsoInterprete, KELO_BUILD_DIR "/lib/Interprete.so", 1);
        db_.Insert("tab_utenti", {{"c_utente", "*"}, {"c_lingua", "*"}, {"c_gruppo_utenti", "*"}});
        db_.Insert("tab_utenti",
                   {{"c_utente", "progettista"}, {"c_lingua", "*"}, {"c_gruppo_utenti", "PROG"}});
        kelo_ = TvkKelo::Create();
    }
    void TearDown() override { kelo_->Release(); }

    HRESULT Connect() {
        com::Bstr none, file(db_.Path());
        return kelo_->ConnettiLocalDB(none.get(), file.get());
    }
    std::string Channel() {
        com::Bstr channel;
        const HRESULT hr = kelo_->get_c_canale(channel.Out());
        return hr == S_OK ? channel.Utf8() : "<failed>";
    }

    fixtures::TestDatabase db_;
    TvkKelo* kelo_ = nullptr;
};

TEST_F(RootDressing, TheChannelIsTheHubsAndAConnectSetsItToTheGenericOne) {
    com::Bstr web("WEB");
    BSTR out = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(kelo_->get_c_canale(&out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(TakeError().description.find("Sessione non aperta"), std::string::npos);
    EXPECT_EQ(kelo_->put_c_canale(web.get()), E_UNEXPECTED);

    // Authenticated only: the channel can be read, not set (setting it reads the settings).
    com::Bstr user("progettista"), password;
    ASSERT_EQ(kelo_->AutenticazioneKelo(user.get(), password.get()), S_OK);
    EXPECT_EQ(Channel(), "*");
    EXPECT_EQ(kelo_->put_c_canale(web.get()), E_UNEXPECTED);
    EXPECT_NE(TakeError().description.find("Connessione al database non aperta"), std::string::npos);
    EXPECT_EQ(Channel(), "*") << "a refused put changes nothing";

    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    ASSERT_EQ(kelo_->put_c_canale(web.get()), S_OK) << TakeError().description;
    EXPECT_EQ(Channel(), "WEB");
    ASSERT_EQ(Connect(), S_OK);
    EXPECT_EQ(Channel(), "*") << "every connect sets the generic channel";
}

} // namespace
