/*
 * Test rows go straight into the database tables through small writers, and a dressing class then
 * loads its definition from those tables and recomputes each category against the choices made
 * before it. MondoVestizione ties the parts together: it writes the catalogue when constructed,
 * creates one dressing manager on first request and hands out dressings that share it. A dressing
 * comes back unloaded, so a test adjusts it with the setters, calls Carica, and then reads the
 * outcome through Ammessi and Scelto. Extra rows belong in the database before Carica.
 */
#pragma once
// Dressings for tests: the small catalogue of family F1, model M1, grid G1 (categories COL
// and MAN, values BIA, NER, ROS and M01, M02, an inclusion of M02 when COL is ROS and an
// exclusion of M01 when COL is NER) written into a test database, and an element dressing
// that runs the cascade over the categories of its definition.
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "core/CacheProva.h"
#include "dressing/RegoleVestizioneProva.h"
#include "dressing/TKLCanale.h"
#include "dressing/TKLVSTGestoreVestizioni.h"
#include "dressing/TW9comGestoreValoriDitta.h"
#include "dressing/TW9comVestizioneBase.h"
#include "dressing/TW9comVestizioneCST.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vestizioneprova {

// Takes the day from the rule fixtures, so that dressings and rule rows are dated from the same
// source.
inline rtl::TDateTime Oggi() {
    return regoleprova::Oggi();
}

// A value row of the grid.
struct Valore {
    // Callers fill this struct by position, so the order of the fields matters: {"COL", "BIA", 1,
    // 1} sets fg_opzione_standard and n_ordinamento_valore and leaves the rest at their defaults.
    // Swapping two int32_t fields would still compile and silently change the rows.
    std::string categoria;
    std::string valore;
    int32_t fg_opzione_standard = 0;
    int32_t n_ordinamento_valore = 0;
    int32_t fg_stato_variante = 0;
    int32_t fg_a_catalogo = 1;
    int32_t fg_significativo = 1;
    std::optional<rtl::TDateTime> dt_entrata_vigore_a = std::nullopt;
};

inline void ScriviGruppo(fixtures::TestDatabase& db, const std::string& gruppo,
                         int32_t fg_ditta_obbligatoria = 0) {
    db.Insert("tab_gruppi_categorie", {{"c_gruppo_categoria", gruppo},
                                       {"ds_gruppo_categoria", gruppo},
                                       {"fg_ditta_obbligatoria", fg_ditta_obbligatoria}});
}

// Each call writes two rows: the category itself, tied to its group, and its place in the grid of
// F1 and M1. Leaving fg_non_obbligatorio at 0 makes the category mandatory.
inline void ScriviCategoria(fixtures::TestDatabase& db, const std::string& categoria,
                            const std::string& gruppo, int32_t ordine, int32_t fg_non_obbligatorio = 0,
                            const std::string& griglia = "G1") {
    db.Insert("categorie", {{"c_categoria", categoria},
                            {"ds_categoria", "Categoria " + categoria},
                            {"c_gruppo_categoria", gruppo}});
    db.Insert("griglie_varianti_categoria", {{"c_griglia_varianti", griglia},
                                             {"c_famiglia", "F1"},
                                             {"c_modello", "M1"},
                                             {"c_categoria", categoria},
                                             {"fg_non_obbligatorio", fg_non_obbligatorio},
                                             {"n_ordinamento_categoria", ordine}});
}

// The value row is keyed by group and the grid row by category, so the caller must pass the group
// that v.categoria was written with; nothing here compares them. Only fg_significativo goes to the
// value row, while the other flags, the order and the date belong to the grid row.
inline void ScriviValore(fixtures::TestDatabase& db, const std::string& gruppo, const Valore& v,
                         const std::string& griglia = "G1") {
    db.Insert("valori", {{"c_gruppo_categoria", gruppo},
                         {"c_valore", v.valore},
                         {"ds_valore", "Valore " + v.valore},
                         {"fg_significativo", v.fg_significativo}});
    db.Insert("griglie_varianti", {{"c_griglia_varianti", griglia},
                                   {"c_famiglia", "F1"},
                                   {"c_modello", "M1"},
                                   {"c_categoria", v.categoria},
                                   {"c_valore", v.valore},
                                   {"fg_opzione_standard", v.fg_opzione_standard},
                                   {"n_ordinamento_valore", v.n_ordinamento_valore},
                                   {"fg_stato_variante", v.fg_stato_variante},
                                   {"fg_a_catalogo", v.fg_a_catalogo},
                                   {"dt_entrata_vigore_a", regoleprova::DataColonna(v.dt_entrata_vigore_a)}});
}

// The catalogue of the notes: COL (order 10) with BIA (standard), NER, ROS; MAN (order 20)
// with M01, M02; both mandatory.
inline void ScriviCatalogo(fixtures::TestDatabase& db) {
    ScriviGruppo(db, "GCOL");
    ScriviGruppo(db, "GMAN");
    ScriviCategoria(db, "COL", "GCOL", 10);
    ScriviCategoria(db, "MAN", "GMAN", 20);
    // The third number marks the standard option and the fourth gives the order, so BIA is the
    // only standard value of the whole catalogue; MAN has none.
    ScriviValore(db, "GCOL", {"COL", "BIA", 1, 1});
    ScriviValore(db, "GCOL", {"COL", "NER", 0, 2});
    ScriviValore(db, "GCOL", {"COL", "ROS", 0, 3});
    ScriviValore(db, "GMAN", {"MAN", "M01", 0, 1});
    ScriviValore(db, "GMAN", {"MAN", "M02", 0, 2});
}

// Its rules: M02 included when COL is ROS, M01 excluded when COL is NER.
inline void ScriviRegole(fixtures::TestDatabase& db) {
    // The first argument is the rule number that the conditions below refer to; the second is 1
    // for an inclusion and 0 for an exclusion. Rule 1 on M02 thus pairs with the condition COL =
    // ROS, and rule 2 on M01 with COL = NER.
    regoleprova::ScriviRegole(
        db, {regoleprova::RegolaIncEsc(1, 1, "M02"), regoleprova::RegolaIncEsc(2, 0, "M01")});
    regoleprova::ScriviCondizioni(db, {regoleprova::CondizioneCategoria(1, "COL", "GCOL", "ROS"),
                                       regoleprova::CondizioneCategoria(2, "COL", "GCOL", "NER")});
}

// Row n_riga of customer order (n_anno, "OC", 7), in position n_ordinamento, choosing a value.
inline void ScriviRigaOrdine(fixtures::TestDatabase& db, int32_t n_anno, int32_t n_riga,
                             int32_t n_ordinamento, const std::string& categoria, const std::string& gruppo,
                             const std::string& valore) {
    // Both the order row and its variant row start from a copy of this key, which keeps the two
    // joined on the same four columns.
    const std::vector<std::pair<std::string, rtl::Variant>> chiave = {
        {"n_anno", n_anno}, {"c_numeratore", "OC"}, {"n_ordine", 7}, {"n_riga", n_riga}};
    auto riga = chiave;
    riga.emplace_back("n_ordinamento", n_ordinamento);
    db.Insert("ordini_clienti_righe", riga);
    auto varianti = chiave;
    varianti.insert(varianti.end(),
                    {{"c_categoria", categoria}, {"c_gruppo_categoria", gruppo}, {"c_valore", valore}});
    db.Insert("ordini_clienti_righe_varianti", varianti);
}

// An element dressing of article ART (family F1, model M1, grid G1 unless told) whose cascade
// walks the categories of its definition in order.
class VestizioneProva : public TW9comVestizioneBase {
public:
    // Only sets the identifying fields; no definition exists until Carica runs. Article and alias
    // start equal, and the price list date equals today's date.
    VestizioneProva(TKLGestoreConnessioni* gestore, TKLVSTGestoreVestizioni* gestoreVestizioni,
                    const std::string& canale = "*")
        : TW9comVestizioneBase(gestore, gestoreVestizioni) {
        Fc_canale = canale;
        Fc_listino = "LIS";
        Fc_articolo = Fc_articolo_alias = "ART";
        Fc_famiglia = "F1";
        Fc_modello = "M1";
        Fc_griglia_varianti = "G1";
        Fdt_oggi = Fdt_listino = Oggi();
    }

    // Fetches the definition, makes the categories and runs the cascade with defaults.
    void Carica() {
        // Price list, grid, article, dates, ditta and FPerAllestimento are read here, so a setter
        // called later has no effect on the definition until Carica runs again.
        FOBJVestizioneCST = FGestoreVestizioni->ListaVestizioneArticolo().AddVestizioneArticolo(
            Fc_canale, Fc_listino, Fc_famiglia, Fc_modello, Fc_articolo, Fc_articolo_alias,
            Fc_griglia_varianti, Fdt_listino, Fdt_oggi, FPerAllestimento, nullptr,
            FGestoreVestizioni->GestoreValoriDitta(), FGestoreVestizioni->GestoreRegoleRiga(), 0, ditta, 0,
            "", "", "", "", "", "", "", "");
        // Emptied first so that a second Carica rebuilds the categories instead of adding them to
        // the earlier ones.
        FListaCategorie->LiberaOggetti();
        for (int i = 0; i < FOBJVestizioneCST->ListaCategorie().Count(); ++i)
            FListaCategorie->CreaCategoria(this, FOBJVestizioneCST->ListaCategorie().GetCategoria(i));
        // Index -1 lies before the first category, so all of them are recomputed.
        VerificaVestizione(-1, false);
    }

    // Categories up to Pn_idx_a_partire keep their values but still feed the later ones. With
    // index 0 and COL set to ROS, COL is not recomputed, its choice enters scelte, and MAN is then
    // computed against COL = ROS, the condition of rule 1. PNoValoreDefault skips only the step
    // that sets standard values.
    void VerificaVestizione(int Pn_idx_a_partire, bool PNoValoreDefault) override {
        // Counts every run, including those started by Carica and SetDimensioni, so a test can
        // tell whether a change triggered the cascade.
        ++cascate;
        TKLListaSchedaTecnicaCategorie scelte;
        for (int i = 0; i < FListaCategorie->Count(); ++i) {
            TW9comCategoria* c = FListaCategorie->GetCategoria(i);
            if (i > Pn_idx_a_partire) {
                c->CalcolaValoriAmmissibili(&scelte, &FListaGruppiVestizione, FDebugMode, FVariabili.get(),
                                            &FListaRegoleEscluse, FListaOBJContenitore);
                if (!PNoValoreDefault)
                    c->ImpostaValoreStandard(&scelte, &FListaGruppiVestizione,
                                             CanaleVestizione().ValoriStandardInModifica(),
                                             CanaleVestizione().ValoriStandardInInserimento(),
                                             &FListaRegoleEscluse, FVariabili.get(), FListaOBJContenitore);
            }
            // Added after the category has been computed, so a category sees the choices of those
            // before it and never its own. Moving this above the computation would change which
            // choices the rules are given.
            Aggiungi(scelte, *c, c->c_valore_impostato_obj());
            for (int m = 0; m < c->ListaValoriMultipliScelti().Count(); ++m)
                Aggiungi(scelte, *c, c->ListaValoriMultipliScelti().GetValore(m));
        }
    }

    // Answers from righePrecedenti, which the test fills, instead of reading order rows. A
    // category missing from the map gives an empty string, and find keeps the lookup from
    // inserting it.
    std::string GetValoreDaCategoriaRigaOrdine(const std::string& Pc_categoria) override {
        const auto trovato = righePrecedenti.find(Pc_categoria);
        return trovato == righePrecedenti.end() ? std::string() : trovato->second;
    }

    // Throws on an unknown code, so Ammessi and Scelto fail with the category's name instead of
    // dereferencing null.
    TW9comCategoria& Categoria(const std::string& codice) {
        TW9comCategoria* c = FListaCategorie->GetDaCategoria(codice);
        if (c == nullptr) throw std::runtime_error("categoria assente: " + codice);
        return *c;
    }
    // "code,code,..." of the admissible values of a category.
    std::string Ammessi(const std::string& codice) {
        std::string testo;
        const TW9comListaValori& valori = Categoria(codice).ListaValori();
        for (int i = 0; i < valori.Count(); ++i)
            testo += (i ? "," : "") + valori.GetValore(i)->c_valore();
        return testo;
    }
    std::string Scelto(const std::string& codice) { return Categoria(codice).c_valore_impostato(); }

    void SetOperazione(TKLtyOperazione op) { FOperazione = op; }
    void SetOggi(rtl::TDateTime data) { Fdt_oggi = data; }
    void SetListino(const std::string& listino) { Fc_listino = listino; }
    void SetGriglia(const std::string& griglia) { Fc_griglia_varianti = griglia; }
    void SetArticolo(const std::string& articolo) { Fc_articolo = Fc_articolo_alias = articolo; }
    void SetPerAllestimento(bool valore) { FPerAllestimento = valore; }
    void SetDebug(bool valore) { FDebugMode = valore; }
    // Stores the dimensions and re-runs the cascade with forced recomputation when they changed.
    void SetDimensioni(double x, double y, double z) {
        // Unchanged dimensions return before the cascade, leaving cascate as it was.
        if (!AggiornaDimensioni(x, y, z)) return;
        // Raised only around this cascade, so later runs go back to unforced computation.
        FForzaCaricamentoValoriAmmissibili = true;
        VerificaVestizione(-1, false);
        FForzaCaricamentoValoriAmmissibili = false;
    }
    TKLVSTGestoreVestizioni* Gestore() { return FGestoreVestizioni; }

    int32_t ditta = 0;
    int cascate = 0;
    std::map<std::string, std::string> righePrecedenti;

private:
    static void Aggiungi(TKLListaSchedaTecnicaCategorie& scelte, const TW9comCategoria& c,
                         const TW9comvalore* v) {
        // A category without a chosen value adds nothing to the choices, rather than an empty
        // entry.
        if (v == nullptr) return;
        const TKLValoriSecondari& s = v->c_valori();
        scelte.AddVariante(c.c_categoria(), c.c_gruppo_categoria(), v->c_valore(), v->c_valore_non_sign(),
                           "*", "*", "*", 0, 0, 0, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], "");
    }
};

// A test database holding the catalogue (and its rules unless told), a dressing manager on it.
class MondoVestizione : public cachetest::CacheWorld {
public:
    // Passing false keeps the catalogue but no rules, for tests that write their own or need none.
    explicit MondoVestizione(bool conRegole = true) {
        ScriviCatalogo(db_);
        if (conRegole) ScriviRegole(db_);
    }
    TKLVSTGestoreVestizioni& Gestore() {
        // Created on first use, so rows a test writes beforehand are already in the database when
        // the manager is built.
        if (!gestore_) gestore_ = std::make_unique<TKLVSTGestoreVestizioni>(Manager());
        return *gestore_;
    }
    // The caller owns the dressing, but it keeps a plain pointer to this world's manager, so it
    // must be destroyed before the world.
    std::unique_ptr<VestizioneProva> NuovaVestizione(const std::string& canale = "*") {
        return std::make_unique<VestizioneProva>(Manager(), &Gestore(), canale);
    }

private:
    // As a member of the derived class it is destroyed before the CacheWorld base whose Manager()
    // it was built on.
    std::unique_ptr<TKLVSTGestoreVestizioni> gestore_;
};

} // namespace vestizioneprova
