// The price wrappers over a price object whose groups are made in memory: what a group's price
// and surcharge are under the list's coefficient modes and rounding formula, the group and value
// flags, the puts that only store, and positions outside the lists.
#include "automation/WrapperProva.h"

#include "automation/ConfiguratoreProva.h"
#include "automation/TW9comPrezzi.h"
#include "automation/Tvkprezzi.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "pricing/TKLGestoreGruppiPrezzi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using automation::Target;
using namespace wrappertest;

// Puts a Tvkprezzi over the price object of the hub that Mondo supplies. Tests write groups
// straight into the price list's group manager with Gruppo and read them back through the COM
// interfaces with Wrapped, Real and Flag, so no price calculation has to run first.
class PriceWrapper : public ::testing::Test, public configuratoreprova::Mondo {
protected:
    // The hub comes from the base class Mondo, which is constructed before the members, so it can
    // be used in the initializer list. The wrapper needs prezzi and is therefore made in the body.
    PriceWrapper() : prezzi(hub->OBJPrezzi()) {
        wrapper = com::MakeObject<Tvkprezzi>(Target<TW9comPrezzi>(prezzi));
    }
    TKLGestoreGruppiPrezzi& Gestore() { return prezzi->Listino().GestoreGruppiPrezzi(); }
    // A group of the kind with price, surcharge and flags, appended to the price-list object's groups.
    TKLGruppoListinoCombinato& Gruppo(int32_t tipo, double prezzo, double sovrapprezzo = 0,
                                      int32_t percentuale = 0) {
        auto g = std::make_unique<TKLGruppoListinoCombinato>();
        // Group numbers start at 1 and follow the count, so the first group added after a Clear is
        // number 1 again.
        g->FNGruppo = Gestore().ElencoGruppiCombinati().Count() + 1;
        g->FTipoGruppo = tipo;
        g->FPrezzo = prezzo;
        g->FSovrapprezzo = sovrapprezzo;
        g->FDPercentuale = percentuale;
        // The list takes ownership of the group. The returned reference lets a test set further
        // fields, but it is good only until ElencoGruppiCombinati is cleared.
        return Gestore().ElencoGruppiCombinati().Add(std::move(g));
    }
    // The position counts from 0, unlike FNGruppo. The list wrapper is fetched anew for each call
    // and released on return, so the group wrapper handed back has to work without it.
    com::ComPtr<ivkgruppoprezzo> Wrapped(LONG idx) {
        com::ComPtr<ivklistagruppo> lista =
            Property(wrapper.get(), &ivkprezzi::get_ListaGruppiCheFannoPrezzo);
        return Item(lista.get(), &ivklistagruppo::GetGruppo, idx);
    }
    static double Real(ivkgruppoprezzo* g, HRESULT (ivkgruppoprezzo::*get)(double*)) {
        // A getter that returned S_OK without writing would leave -1, a value that no test expects
        // as a price.
        double v = -1;
        EXPECT_EQ((g->*get)(&v), S_OK) << TakeError().description;
        return v;
    }
    static bool Flag(ivkgruppoprezzo* g, HRESULT (ivkgruppoprezzo::*get)(VARIANT_BOOL*)) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check below catches a
        // getter that writes nothing as well as one that writes 1 for true.
        VARIANT_BOOL v = 7;
        EXPECT_EQ((g->*get)(&v), S_OK) << TakeError().description;
        EXPECT_TRUE(v == VARIANT_TRUE || v == VARIANT_FALSE);
        return v == VARIANT_TRUE;
    }

    // Shared with the hub: a test that wants the price object destroyed has to reset both this
    // pointer and hub.
    std::shared_ptr<TW9comPrezzi> prezzi;
    com::ComPtr<ivkprezzi> wrapper;
};

// The coefficient applies to groups of kind 1 in modes 1 and 3; the rounding formula only in
// mode 1, and only when there is one.
TEST_F(PriceWrapper, AGroupsPriceFollowsTheCoefficientModesAndTheRoundingFormula) {
    // The field prezzo is the expected result for a stored amount of 100. The formula sees the
    // amount after the coefficient as B1: with 1.13, B1 is about 113, B1 * 10 + 0.5 about 1130.5,
    // floored 1130, and divided by 10 gives 113.
    const struct {
        int32_t tipo;
        int32_t modo;
        double coefficiente;
        const char* formula;
        double prezzo;
    } casi[] = {
        {1, 3, 1.1, "", 100 * 1.1},
        {1, 3, 1.1, "math.floor(B1)", 100 * 1.1},
        {1, 1, 2, "", 200},
        {1, 1, 1.1, "math.floor(B1)", 110}, // 110.00000000000001 floored
        {1, 1, 1.13, "math.floor(B1 * 10 + 0.5) / 10", 113},
        {1, 2, 2, "math.floor(B1)", 100}, // mode 2: the items are converted already
        {0, 1, 2, "math.floor(B1)", 100},
        {2, 3, 2, "", 100},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.tipo) + " mode " + std::to_string(c.modo) + " " + c.formula);
        // Without this the groups of earlier cases would stay in front, and Wrapped(0) would keep
        // returning the first case's group.
        Gestore().ElencoGruppiCombinati().Clear();
        // Price and surcharge are both 100 and both modes are set alike, so one expected value
        // serves for both getters.
        Gruppo(c.tipo, 100, 100);
        Gestore().Set_fg_applica_coefficente(c.modo);
        Gestore().Set_fg_applica_coefficente_sp(c.modo);
        Gestore().Set_n_coefficente_listino(c.coefficiente);
        Gestore().SetFormulaArrotondamento(c.formula);
        com::ComPtr<ivkgruppoprezzo> g = Wrapped(0);
        EXPECT_DOUBLE_EQ(Real(g.get(), &ivkgruppoprezzo::get_n_prezzo_listino), c.prezzo);
        EXPECT_DOUBLE_EQ(Real(g.get(), &ivkgruppoprezzo::get_n_sovrapprezzo_listino), c.prezzo);
    }
    // Price and surcharge each follow their own mode.
    Gestore().ElencoGruppiCombinati().Clear();
    // Different amounts and modes: the price in mode 1 doubles from 100 to 200, while the
    // surcharge in mode 0 stays at 50 although the coefficient is still 2.
    Gruppo(1, 100, 50);
    Gestore().Set_fg_applica_coefficente(1);
    Gestore().Set_fg_applica_coefficente_sp(0);
    Gestore().Set_n_coefficente_listino(2);
    Gestore().SetFormulaArrotondamento("");
    com::ComPtr<ivkgruppoprezzo> g = Wrapped(0);
    EXPECT_EQ(Real(g.get(), &ivkgruppoprezzo::get_n_prezzo_listino), 200);
    EXPECT_EQ(Real(g.get(), &ivkgruppoprezzo::get_n_sovrapprezzo_listino), 50);

    // A formula the interpreter cannot evaluate fails the get with the formula's message.
    Gestore().Set_fg_applica_coefficente(1);
    // The wrapper g was taken before this formula was set and still fails on it, so the amount is
    // worked out at each get from the settings of the moment.
    Gestore().SetFormulaArrotondamento("B1 +");
    double v = 0;
    EXPECT_EQ(g->get_n_prezzo_listino(&v), E_UNEXPECTED);
    // Only part of the description is compared, so the message may carry more text around the
    // formula's error.
    EXPECT_NE(TakeError().description.find("ERRORE DI SINTASSI NELLA FORMULA B1 +"), std::string::npos);
}

TEST_F(PriceWrapper, GroupAndValueFlagsAndTheValuesCodes) {
    // The first group has a price of 10, no surcharge and percentage flag 1; the second has no
    // price, a surcharge of 5 and flag 2. Each flag getter below thus has one group that answers
    // true and one that answers false.
    TKLGruppoListinoCombinato& percentuale = Gruppo(2, 10, 0, 1);
    percentuale.FEscludiCalcoloPercentuale = true;
    percentuale.FListaVarianti.Add("FIN_ANTA", "NOCE", "NOCE", 0);
    // The value and the sheet value differ here, unlike in the first entry, so get_c_valore and
    // get_c_valore_scheda can be told apart. That is why the checks below read position 1.
    percentuale.FListaVarianti.Add("FIN_CASSA", "BIANCO", "GRAFITE", 1);
    Gruppo(2, 0, 5, 2);
    com::ComPtr<ivkgruppoprezzo> primo = Wrapped(0);
    com::ComPtr<ivkgruppoprezzo> secondo = Wrapped(1);
    EXPECT_TRUE(Flag(primo.get(), &ivkgruppoprezzo::get_fg_gruppo_percentuale));
    EXPECT_FALSE(Flag(secondo.get(), &ivkgruppoprezzo::get_fg_gruppo_percentuale))
        << "only 1 is a percentage";
    EXPECT_TRUE(Flag(primo.get(), &ivkgruppoprezzo::get_fg_escludi_in_calcolo_percentuale));
    EXPECT_FALSE(Flag(secondo.get(), &ivkgruppoprezzo::get_fg_escludi_in_calcolo_percentuale));
    EXPECT_FALSE(Flag(primo.get(), &ivkgruppoprezzo::get_fg_gruppo_sovrapprezzo));
    EXPECT_TRUE(Flag(secondo.get(), &ivkgruppoprezzo::get_fg_gruppo_sovrapprezzo));
    LONG tipo = 0;
    ASSERT_EQ(primo->get_fg_tipo_gruppo(&tipo), S_OK);
    EXPECT_EQ(tipo, 2);

    com::ComPtr<ivklistavariante> valori = Property(primo.get(), &ivkgruppoprezzo::get_ListaVarianti);
    EXPECT_EQ(Number(valori.get(), &ivklistavariante::get_Count), 2);
    com::ComPtr<ivkvariante> cassa = Item(valori.get(), &ivklistavariante::GetVariante, 1);
    EXPECT_EQ(Text(cassa.get(), &ivkvariante::get_c_categoria), "FIN_CASSA");
    // An entry is added with codes only, and the two description getters are expected to answer
    // with the code itself.
    EXPECT_EQ(Text(cassa.get(), &ivkvariante::get_ds_categoria), "FIN_CASSA");
    EXPECT_EQ(Text(cassa.get(), &ivkvariante::get_c_valore), "BIANCO");
    EXPECT_EQ(Text(cassa.get(), &ivkvariante::get_ds_valore), "BIANCO");
    EXPECT_EQ(Text(cassa.get(), &ivkvariante::get_c_valore_scheda), "GRAFITE");
    for (LONG fuori : {-1, 2}) {
        ivkvariante* v = reinterpret_cast<ivkvariante*>(0x1);
        EXPECT_EQ(valori->GetVariante(fuori, &v), E_UNEXPECTED);
        EXPECT_EQ(v, nullptr);
        EXPECT_EQ(TakeError().description, "List index out of bounds (" + std::to_string(fuori) + ")\r\n");
    }

    // The groups are made again (a new price): the group and value wrappers taken before report
    // their objects freed; the list shows the new groups.
    Gestore().ElencoGruppiCombinati().Clear();
    // One group replaces two, so position 0 exists again. The old wrapper of position 0 must still
    // fail and not pass on to this group.
    Gruppo(1, 7);
    BSTR testo = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(cassa->get_c_valore(&testo), E_UNEXPECTED);
    EXPECT_EQ(testo, nullptr);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    EXPECT_EQ(Number(valori.get(), &ivklistavariante::get_Count), -12345);
    double v = 0;
    EXPECT_EQ(primo->get_n_prezzo_listino(&v), E_UNEXPECTED);
    // A wrapper fetched now finds the new group, and its price of 7 comes back unchanged under the
    // fixture's initial settings.
    EXPECT_EQ(Real(Wrapped(0).get(), &ivkgruppoprezzo::get_n_prezzo_listino), 7);
}

TEST_F(PriceWrapper, PutsStoreAndStartNoCalculation) {
    ASSERT_EQ(wrapper->put_n_dim_x(612.5), S_OK);
    double x = 0;
    ASSERT_EQ(wrapper->get_n_dim_x(&x), S_OK);
    // 612.5 has an exact binary form and is only stored, so plain equality holds without a
    // tolerance.
    EXPECT_EQ(x, 612.5);
    EXPECT_EQ(prezzi->n_prezzo_listino(), 0);
    EXPECT_EQ(Statements(), 0u) << "nothing read or computed";

    // The model goes to the search and its sheet, the family to the sheet only.
    ASSERT_EQ(wrapper->put_c_modello(com::Bstr("ALBA").get()), S_OK);
    ASSERT_EQ(wrapper->put_c_famiglia(com::Bstr("CUCINA").get()), S_OK);
    EXPECT_EQ(prezzi->Listino().Modello(), "ALBA");
    EXPECT_EQ(prezzi->Listino().KLdmSchedaTecnica().GetModello(), "ALBA");
    EXPECT_EQ(prezzi->Listino().KLdmSchedaTecnica().GetFamiglia(), "CUCINA");
    EXPECT_EQ(Text(wrapper.get(), &ivkprezzi::get_c_famiglia), "CUCINA");
    ASSERT_EQ(wrapper->put_fg_tipo_delta_punti(3), S_OK);
    LONG slot = 0;
    ASSERT_EQ(wrapper->get_fg_tipo_delta_punti(&slot), S_OK);
    EXPECT_EQ(slot, 3);
    // The type asked for and the type used are separate properties: putting 3 above leaves the
    // used one at -1.
    ASSERT_EQ(wrapper->get_fg_tipo_delta_punti_usato(&slot), S_OK);
    EXPECT_EQ(slot, -1) << "before the first calculation";
    ASSERT_EQ(wrapper->AddVariante(com::Bstr("FIN_ANTA").get(), com::Bstr("FINITURA").get(),
                                   com::Bstr("NOCE").get()),
              S_OK);
    // The value added through the wrapper lands in the price list's own sheet, the same one that
    // received the model and family above.
    EXPECT_EQ(prezzi->Listino().KLdmSchedaTecnica().SchedaTecnicaCategorie().Count(), 1);

    // Two wrappers stand for one price object.
    com::ComPtr<ivkprezzi> altro = com::MakeObject<Tvkprezzi>(Target<TW9comPrezzi>(prezzi));
    ASSERT_EQ(wrapper->put_c_listino(com::Bstr("L1").get()), S_OK);
    // Written through one wrapper and read through the other: the key is kept in the price object
    // and not in the wrapper.
    EXPECT_EQ(Text(altro.get(), &ivkprezzi::get_c_listino), "L1");
    EXPECT_EQ(Text(altro.get(), &ivkprezzi::get_c_sconto_1), "*");
    EXPECT_EQ(Text(altro.get(), &ivkprezzi::get_c_formula_arrotondamento), "*");

    // Init: dimensions and values go, the keys stay.
    ASSERT_EQ(wrapper->Init(), S_OK);
    // The dimension put as 612.5 at the start is 0 again, and the sheet loses the one value added
    // above.
    ASSERT_EQ(wrapper->get_n_dim_x(&x), S_OK);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(prezzi->Listino().KLdmSchedaTecnica().SchedaTecnicaCategorie().Count(), 0);
    EXPECT_EQ(Text(altro.get(), &ivkprezzi::get_c_listino), "L1");
}

TEST_F(PriceWrapper, AGroupOutsideTheListIsAnIndexErrorAndAFreedPriceObjectIsReported) {
    Gruppo(1, 10);
    com::ComPtr<ivklistagruppo> lista = Property(wrapper.get(), &ivkprezzi::get_ListaGruppiCheFannoPrezzo);
    EXPECT_EQ(Number(lista.get(), &ivklistagruppo::get_Count), 1);
    // With a single group only position 0 is valid, so 1 is already past the end.
    for (LONG fuori : {-1, 1}) {
        ivkgruppoprezzo* g = reinterpret_cast<ivkgruppoprezzo*>(0x1);
        EXPECT_EQ(lista->GetGruppo(fuori, &g), E_UNEXPECTED);
        EXPECT_EQ(g, nullptr);
        EXPECT_EQ(TakeError().description, "List index out of bounds (" + std::to_string(fuori) + ")\r\n");
    }
    com::ComPtr<ivkgruppoprezzo> gruppo = Wrapped(0);
    // Wrappers of all three levels, price object, list and group, were taken while the object
    // lived. After both resets each one must report an error and not touch the freed memory.
    prezzi.reset();
    hub.reset();
    double v = 0;
    EXPECT_EQ(wrapper->get_n_prezzo_listino(&v), E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    LONG n = 0;
    EXPECT_EQ(lista->get_Count(&n), E_UNEXPECTED);
    EXPECT_EQ(gruppo->get_n_prezzo_listino(&v), E_UNEXPECTED);
}

} // namespace
