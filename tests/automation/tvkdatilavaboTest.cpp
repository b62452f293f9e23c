// Sink, handle and cooktop data through the interface by name on the demo: every member of each
// wrapper answers with its type; the sink's recess members read the recess; the neutral recess when
// none fits and the zeros of a value without a cooktop; null for a handle that nothing fits; the
// list of recesses of a worktop height and its range error; wrappers kept over a Reset report their
// object freed.
#include "automation/DemoProva.h"
#include "automation/ObjectLifetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using demoprova::V;

class DatiValoriByName : public demoprova::RadiceDemo {
protected:
    com::ComPtr<IDispatch> Lavabo(double altezza, const char* chiave) {
        return Oggetto(kelo_, "GetDatiLavabo", DISPATCH_METHOD,
                       {V::Text("ACCESSORI"), V::Text("LAV86"), V::R8(altezza), V::Text(chiave)});
    }
    // Every get of the wrapper's interface called by name: each succeeds with the type the type
    // library declares.
    template <class I> static void OgniMembro(IDispatch* oggetto) {
        const com::InterfaceDesc& desc = com::InterfaceTraits<I>::Desc();
        for (std::uint16_t i = 0; i < desc.memberCount; ++i) {
            const com::MemberDesc& m = desc.members[i];
            const dispatchcall::Outcome out = dispatchcall::Get(oggetto, m.name);
            EXPECT_EQ(out.hr, S_OK) << desc.name << "." << m.name << ": " << out.description;
            EXPECT_EQ(out.result.vt, m.Result()->vt) << desc.name << "." << m.name;
        }
    }
};

TEST_F(DatiValoriByName, TheSinkWithTheRecessOfTheWorktop) {
    com::ComPtr<IDispatch> lavabo = Lavabo(40, "STD");
    OgniMembro<ivkdatilavabo>(lavabo.get());
    EXPECT_EQ(Testo(lavabo.get(), "marca") + "/" + Testo(lavabo.get(), "x_nominale") + "/" +
                  Testo(lavabo.get(), "y_nominale") + "/" + Testo(lavabo.get(), "FileImmagineStampa"),
              "Inox Demo/86/50/scasso_sc86.png")
        << "the nominal sizes are texts";
    EXPECT_EQ(Numero(lavabo.get(), "x_reale"), 860);
    EXPECT_EQ(Testo(lavabo.get(), "REGOLA") + "/" + Testo(lavabo.get(), "CHIAVE"), "TOP40/STD");
    EXPECT_EQ(Numero(lavabo.get(), "RIENLAVAB"), 45);
    EXPECT_EQ(Numero(lavabo.get(), "FORORUBTIPO"), 1);

    com::ComPtr<IDispatch> altro = Lavabo(50, "STD60");
    EXPECT_EQ(Testo(altro.get(), "REGOLA"), "TOP60");
    EXPECT_EQ(Testo(altro.get(), "descrizione_breve"), Testo(lavabo.get(), "descrizione_breve"))
        << "two wrappers of one sink share its data";

    // A sink always comes with a recess: the neutral one when none fits.
    com::ComPtr<IDispatch> neutro = Lavabo(40, "STD60");
    EXPECT_EQ(Testo(neutro.get(), "REGOLA") + Testo(neutro.get(), "CHIAVE"), "");
    EXPECT_EQ(Numero(neutro.get(), "RIENLAVAB"), 0);
    EXPECT_EQ(Numero(neutro.get(), "FORORUBTIPO"), 1) << "the sink's own hole kind";
    com::ComPtr<IDispatch> ignoto =
        Oggetto(kelo_, "GetDatiLavabo", DISPATCH_METHOD,
                {V::Text("ACCESSORI"), V::Text("NESSUNO"), V::R8(40), V::Text("STD")});
    OgniMembro<ivkdatilavabo>(ignoto.get());
    EXPECT_EQ(Testo(ignoto.get(), "marca"), "");
}

TEST_F(DatiValoriByName, TheRecessesOfAWorktopHeight) {
    com::ComPtr<IDispatch> lista = Oggetto(kelo_, "GetElencoDatiLavabo", DISPATCH_METHOD,
                                           {V::Text("ACCESSORI"), V::Text("LAV86"), V::R8(40)});
    EXPECT_EQ(Numero(lista.get(), "Count"), 1);
    com::ComPtr<IDispatch> primo = Oggetto(lista.get(), "GetDatiLavabo", DISPATCH_METHOD, {V::I4(0)});
    EXPECT_EQ(Testo(primo.get(), "REGOLA") + "/" + Testo(primo.get(), "marca"), "TOP40/Inox Demo");
    const dispatchcall::Outcome fuori =
        dispatchcall::Call(lista.get(), "GetDatiLavabo", DISPATCH_METHOD, {V::I4(1)});
    EXPECT_EQ(fuori.scode, E_UNEXPECTED);
    EXPECT_NE(fuori.description.find("out of bounds"), std::string::npos) << fuori.description;
    com::ComPtr<IDispatch> vuota = Oggetto(kelo_, "GetElencoDatiLavabo", DISPATCH_METHOD,
                                           {V::Text("ACCESSORI"), V::Text("LAV86"), V::R8(100)});
    EXPECT_EQ(Numero(vuota.get(), "Count"), 0);
    EXPECT_EQ(dispatchcall::Call(vuota.get(), "GetDatiLavabo", DISPATCH_METHOD, {V::I4(0)}).scode,
              E_UNEXPECTED);
    EXPECT_EQ(dispatchcall::Call(kelo_, "GetElencoDatiLavabo", DISPATCH_METHOD,
                                 {V::Text("ACCESSORI"), V::Text("LAV86"), V::R8(std::nan(""))})
                  .scode,
              E_UNEXPECTED)
        << "a height that is not a number";
}

TEST_F(DatiValoriByName, TheHandleOfADressedCabinet) {
    com::ComPtr<IDispatch> elemento = Base60();
    com::ComPtr<IDispatch> forma =
        Oggetto(kelo_, "GetDatiManiglia", DISPATCH_METHOD,
                {V::Text("MANIGLIA"), V::Text("B128"), V::Text("*"), V::Text("*"), V::Text("")});
    OgniMembro<ivkdatimaniglia>(forma.get());
    EXPECT_EQ(Numero(forma.get(), "X"), 148);
    EXPECT_EQ(Testo(forma.get(), "SAT1") + "/" + Testo(forma.get(), "materiale1"), "barra_128.sat/ACCIAIO");
    EXPECT_EQ(Numero(forma.get(), "n_B1"), 185);
    const dispatchcall::Outcome nessuna =
        Ok(kelo_, "GetDatiManiglia", DISPATCH_METHOD,
           {V::Text("MANIGLIA"), V::Text("GOLA"), V::Text("*"), V::Text("*"), V::Text("")});
    EXPECT_EQ(nessuna.result.vt, VT_DISPATCH);
    EXPECT_EQ(nessuna.result.pdispVal, nullptr) << "the handle-less opening has no shape: null";

    const std::vector<V> argomenti = {V::Text("MANIGLIA"), V::Text("B128"), V::Text("CUCINA"),
                                      V::Text("ALBA"),     V::Text("*"),    V::Text("*"),
                                      V::Text("*"),        V::Text("K")};
    com::ComPtr<IDispatch> posizione = Oggetto(kelo_, "GetDatiManigliaPos", DISPATCH_METHOD, argomenti);
    OgniMembro<ivkdatimanigliapos>(posizione.get());
    EXPECT_EQ(Numero(posizione.get(), "DY_Man"), 60);
    EXPECT_EQ(Testo(posizione.get(), "orientamento"), "1");
    std::vector<V> conPosizione = argomenti;
    conPosizione.push_back(V::Text("*"));
    conPosizione.push_back(V::Text("*"));
    com::ComPtr<IDispatch> posizione2 = Oggetto(kelo_, "GetDatiManigliaPos2", DISPATCH_METHOD, conPosizione);
    EXPECT_EQ(Numero(posizione2.get(), "DX_Man"), Numero(posizione.get(), "DX_Man"));
    std::vector<V> altroModello = argomenti;
    altroModello[3] = V::Text("ALTRO");
    EXPECT_EQ(Ok(kelo_, "GetDatiManigliaPos", DISPATCH_METHOD, altroModello).result.pdispVal, nullptr);
}

TEST_F(DatiValoriByName, TheCooktopAndAValueWithoutOne) {
    com::ComPtr<IDispatch> piano =
        Oggetto(kelo_, "GetDatiPianoCottura", DISPATCH_METHOD, {V::Text("ACCESSORI"), V::Text("IND60")});
    OgniMembro<ivkdatipianocottura>(piano.get());
    EXPECT_EQ(Numero(piano.get(), "n_larghezza_foro"), 560);
    EXPECT_EQ(Testo(piano.get(), "codice_cam") + "/" + Testo(piano.get(), "ds_predisposizione_cappa"),
              "CAM-IND60/Cappa aspirante a parete");
    EXPECT_EQ(Numero(piano.get(), "fg_attivo"), 1);
    // A value without a cooktop gives its data with zeros, never null.
    com::ComPtr<IDispatch> nessuno =
        Oggetto(kelo_, "GetDatiPianoCottura", DISPATCH_METHOD, {V::Text("ACCESSORI"), V::Text("LAV86")});
    ASSERT_TRUE(nessuno);
    EXPECT_EQ(Numero(nessuno.get(), "n_larghezza"), 0);
    EXPECT_EQ(Testo(nessuno.get(), "codice_cam"), "");
}

TEST_F(DatiValoriByName, WrappersKeptOverAResetReportTheirDataFreed) {
    com::ComPtr<IDispatch> lavabo = Lavabo(40, "STD");
    com::ComPtr<IDispatch> lista = Oggetto(kelo_, "GetElencoDatiLavabo", DISPATCH_METHOD,
                                           {V::Text("ACCESSORI"), V::Text("LAV86"), V::R8(40)});
    com::ComPtr<IDispatch> forma =
        Oggetto(kelo_, "GetDatiManiglia", DISPATCH_METHOD,
                {V::Text("MANIGLIA"), V::Text("B128"), V::Text("*"), V::Text("*"), V::Text("")});
    com::ComPtr<IDispatch> posizione =
        Oggetto(kelo_, "GetDatiManigliaPos", DISPATCH_METHOD,
                {V::Text("MANIGLIA"), V::Text("B128"), V::Text("CUCINA"), V::Text("ALBA"), V::Text("*"),
                 V::Text("*"), V::Text("*"), V::Text("")});
    com::ComPtr<IDispatch> piano =
        Oggetto(kelo_, "GetDatiPianoCottura", DISPATCH_METHOD, {V::Text("ACCESSORI"), V::Text("IND60")});
    Ok(kelo_, "Reset", DISPATCH_METHOD);
    const struct {
        IDispatch* oggetto;
        const char* membro;
    } liberati[] = {{lavabo.get(), "marca"}, {lavabo.get(), "REGOLA"},    {lista.get(), "Count"},
                    {forma.get(), "X"},      {posizione.get(), "DX_Man"}, {piano.get(), "n_larghezza"}};
    for (const auto& l : liberati) {
        const dispatchcall::Outcome out = dispatchcall::Get(l.oggetto, l.membro);
        EXPECT_EQ(out.scode, E_UNEXPECTED) << l.membro;
        EXPECT_EQ(out.description, std::string(automation::kOggettoLiberato) + "\r\n") << l.membro;
    }
    EXPECT_EQ(Testo(Lavabo(40, "STD").get(), "REGOLA"), "TOP40") << "read again after the Reset";
}

} // namespace
