// The one failure of a freed object: a wrapper whose own target is gone and a member that meets a
// freed object deeper down (a registry's weak reference, LockTarget) both reach the caller as
// E_UNEXPECTED with the same text, through the vtable and through Invoke.
#include "automation/ObjectLifetime.h"
#include "automation/DispatchCallProva.h"
#include "automation/WrapperProva.h"
#include "automation/WrapperTarget.h"
#include "dressing/TW9comListaFamiglieModelli.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A family-model wrapper whose family is read through the wrapper's own target and whose model
// through a weak reference locked inside the member, as the hub's objects lock what they refer to.
class Sonda : public com::AutomationObject<Sonda, ivkfamigliamodello> {
public:
    Sonda(automation::Target<TW9comFamigliaModello> PCoppia,
          std::weak_ptr<TW9comFamigliaModello> PRiferimento)
        : FCoppia(std::move(PCoppia)), FRiferimento(std::move(PRiferimento)) {}

    static const com::HandlerTable<Sonda>& Handlers() {
        namespace M = ivkfamigliamodello_members;
        static const com::HandlerTable<Sonda> table =
            com::HandlerTable<Sonda>(com::InterfaceTraits<ivkfamigliamodello>::Desc())
                .On<M::get_c_famiglia>([](Sonda& s) { return s.FCoppia.Lock()->c_famiglia; })
                .On<M::get_c_modello>([](Sonda& s) {
                    return automation::LockTarget(s.FRiferimento, "TW9comFamigliaModello")->c_modello;
                });
        return table;
    }

private:
    automation::Target<TW9comFamigliaModello> FCoppia;
    std::weak_ptr<TW9comFamigliaModello> FRiferimento;
};

TEST(FreedObject, BothWaysOfFindingItGoneGiveTheSameResultAndText) {
    auto coppia = std::make_shared<TW9comFamigliaModello>();
    coppia->c_famiglia = "F1";
    coppia->c_modello = "M1";
    com::ComPtr<ivkfamigliamodello> sonda =
        com::MakeObject<Sonda>(automation::Target<TW9comFamigliaModello>(coppia), coppia);
    EXPECT_EQ(wrappertest::Text(sonda.get(), &ivkfamigliamodello::get_c_famiglia), "F1");
    EXPECT_EQ(wrappertest::Text(sonda.get(), &ivkfamigliamodello::get_c_modello), "M1");
    coppia.reset();

    for (auto get : {&ivkfamigliamodello::get_c_famiglia, &ivkfamigliamodello::get_c_modello}) {
        BSTR out = reinterpret_cast<BSTR>(0x1);
        EXPECT_EQ((sonda.get()->*get)(&out), E_UNEXPECTED);
        EXPECT_EQ(out, nullptr);
        const com::ErrorDetails error = wrappertest::TakeError();
        EXPECT_EQ(error.description, std::string(automation::kOggettoLiberato) + "\r\n");
        EXPECT_EQ(error.guid, IID_ivkfamigliamodello);
    }
    for (const char* member : {"c_famiglia", "c_modello"}) {
        SCOPED_TRACE(member);
        const dispatchcall::Outcome out = dispatchcall::Get(sonda.get(), member);
        EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(out.scode, E_UNEXPECTED);
        EXPECT_EQ(out.description, std::string(automation::kOggettoLiberato) + "\r\n");
    }
}

TEST(FreedObject, TheInternalFailureKeepsTheClassForTheLogOnly) {
    const std::weak_ptr<TW9comFamigliaModello> liberato = std::make_shared<TW9comFamigliaModello>();
    try {
        automation::LockTarget(liberato, "TW9comElemento");
        FAIL() << "a freed object was reached";
    } catch (const automation::EObjectFreed& e) {
        EXPECT_STREQ(e.what(), automation::kOggettoLiberato);
        EXPECT_EQ(e.Code(), E_UNEXPECTED);
        EXPECT_EQ(e.Classe(), "TW9comElemento");
    }
    // The wrappers' texts are plain ASCII, as the other texts of the interface.
    for (const char* c = automation::kOggettoLiberato; *c; ++c)
        EXPECT_LT(static_cast<unsigned char>(*c), 0x80u) << automation::kOggettoLiberato;
}

} // namespace
