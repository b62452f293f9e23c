// Stored exploded trees: the flat list's cursor, storing a tree under an alias (rows, sequences,
// keys, notes and alternatives, cancelled subtrees, one transaction) and rebuilding it.
#include "bom/TKLDistintaBase.h"

#include "bom/EsplosioneProva.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "core/MessaggioSollevatoProva.h"
#include "core/TQueryW9.h"
#include "fixtures/FaultSweep.h"
#include "fixtures/TwoProcesses.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/NumberText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using esplosioneprova::Albero;
using esplosioneprova::Articolo;
using esplosioneprova::Legame;
using esplosioneprova::Trova;

// R -> A (x2) -> A1 (x3) -> A1a; R -> B. A1 is described in the warehouse as "M-A1".
void Distinta(fixtures::TestDatabase& db) {
    esplosioneprova::SchedaNeutra(db);
    int id = 1;
    for (const char* a : {"R", "A", "A1", "A1a", "B"})
        Articolo(db, a, id++, {{"ds_aggiuntiva", std::string("Agg ") + a}}, {{"pc_sfrido", 2.5}});
    db.Insert("art_codici_magazzino_scheda", {{"c_articolo", "A1"},
                                              {"c_scheda", "NEUTRA"},
                                              {"c_codice_magazzino", "M-A1"},
                                              {"ds_estesa", "Magazzino A1"},
                                              {"fg_convalidato", 1}});
    Legame(db, "R", "A", {{"n_coefficente_impiego", 2.0}, {"n_ordinamento", 10}});
    Legame(db, "R", "B", {{"n_ordinamento", 20}});
    Legame(db, "A", "A1", {{"n_coefficente_impiego", 3.0}});
    Legame(db, "A1", "A1a");
    db.Exec("UPDATE articolo_scheda_tecnica SET c_scheda_secondaria = c_scheda");
}

std::string Testo(const std::string& v) {
    return "'" + v + "'";
}
std::string Testo(int v) {
    return std::to_string(v);
}
std::string Testo(bool v) {
    return v ? "true" : "false";
}
std::string Testo(double v) {
    return rtl::FloatToStr(v);
}
std::string Testo(const TKLIntegerRecord& v) {
    return v.IsNull ? "null" : std::to_string(v.Value);
}
std::string Testo(const TKLStringRecord& v) {
    return v.IsNull ? "null" : "'" + v.Value + "'";
}
std::string Testo(const TKLDateTimeRecord& v) {
    return v.IsNull ? "null" : rtl::FloatToStr(v.Value);
}

// What a stored node carries, field by field: "name=value" for every field the stored tree
// writes and reads back with the same meaning, and what the reader takes from the articles. Left
// out: the link coefficient (read back as the exploded one), the article code shown (the root's
// is set only by the reader) and the parent's descriptions (the explosion gives a node its own
// article's, the reader its parent article's).
std::vector<std::string> Campi(TKLDistintaBaseNodo& n) {
    std::vector<std::string> c;
#define KL_CAMPO(nome) c.push_back(std::string(#nome "=") + Testo(n.nome()));
    KL_CAMPO(c_articolo_componente)
    KL_CAMPO(c_articolo_alias)
    KL_CAMPO(c_scheda_esplosa)
    KL_CAMPO(c_alias_distinta)
    KL_CAMPO(c_articolo_padre)
    KL_CAMPO(c_scheda_padre)
    KL_CAMPO(c_famiglia)
    KL_CAMPO(c_modello)
    KL_CAMPO(n_inc_esc_dim_padre)
    KL_CAMPO(c_scheda_componente)
    KL_CAMPO(n_sequenza)
    KL_CAMPO(Livello)
    KL_CAMPO(n_sequenza_esploso)
    KL_CAMPO(n_coefficente_esploso)
    KL_CAMPO(qta_esplosa)
    KL_CAMPO(n_qta_confezione_esploso)
    KL_CAMPO(n_qta_ricavabile_esploso)
    KL_CAMPO(c_tipo_collo)
    KL_CAMPO(part_number_proprio)
    KL_CAMPO(part_number_padre)
    KL_CAMPO(fg_padre_collo)
    KL_CAMPO(fg_e_collo)
    KL_CAMPO(c_um_dim_esploso)
    KL_CAMPO(sg_um_dim1_esploso)
    KL_CAMPO(sg_um_dim2_esploso)
    KL_CAMPO(sg_um_dim3_esploso)
    KL_CAMPO(c_centro_lavoro)
    KL_CAMPO(c_centro_montaggio)
    KL_CAMPO(n_dim_1_esp)
    KL_CAMPO(n_dim_2_esp)
    KL_CAMPO(n_dim_3_esp)
    KL_CAMPO(n_dim_1_esp_rid)
    KL_CAMPO(n_dim_2_esp_rid)
    KL_CAMPO(n_dim_3_esp_rid)
    KL_CAMPO(n_coeff_impiego_scarto)
    KL_CAMPO(n_dim_sez_1)
    KL_CAMPO(n_dim_sez_2)
    KL_CAMPO(n_dim_sez_3)
    KL_CAMPO(n_dim_x_eff)
    KL_CAMPO(n_dim_y_eff)
    KL_CAMPO(n_dim_z_eff)
    KL_CAMPO(n_dim_sez_x)
    KL_CAMPO(n_dim_sez_y)
    KL_CAMPO(n_dim_sez_z)
    KL_CAMPO(fg_primo_gestito_montaggio)
    KL_CAMPO(fg_collassa_phantom)
    KL_CAMPO(riferimento_disegno)
    KL_CAMPO(fg_x_dim_non_definite)
    KL_CAMPO(fg_y_dim_non_definite)
    KL_CAMPO(fg_z_dim_non_definite)
    KL_CAMPO(fg_qta_in_sottordine)
    KL_CAMPO(fg_tipologia_legame)
    KL_CAMPO(c_magazzino)
    KL_CAMPO(nIDX)
    KL_CAMPO(nIDX_padre)
    KL_CAMPO(n_IDX)
    KL_CAMPO(fg_articolo_speciale)
    KL_CAMPO(c_part_program)
    KL_CAMPO(fg_tipo_part_program)
    KL_CAMPO(c_part_program_impostato)
    KL_CAMPO(n_progressivo_sequenza)
    KL_CAMPO(n_progressivo_modulo)
    KL_CAMPO(fg_da_definire)
    KL_CAMPO(informazione_1)
    KL_CAMPO(fg_tipo_operazione)
    KL_CAMPO(fg_provenienza_preferenziale)
    KL_CAMPO(c_fornitore)
    KL_CAMPO(gg_lead_time)
    KL_CAMPO(gg_lead_time_pianificazione)
    KL_CAMPO(gg_lead_time_controllo)
    KL_CAMPO(c_tipo_gestione)
    KL_CAMPO(gg_rilascio)
    KL_CAMPO(fg_calcolo_atp)
    KL_CAMPO(fg_tipo_calcolo_atp)
    KL_CAMPO(dt_fabbisogno)
    KL_CAMPO(fg_tipo_gg_rilascio)
    KL_CAMPO(ds_estesa_figlio)
    KL_CAMPO(ds_aggiuntiva_figlio)
    KL_CAMPO(fg_articolo_phantom)
    KL_CAMPO(fg_calcolo_prezzo_vendita)
    KL_CAMPO(pc_sfrido)
    KL_CAMPO(c_um_tecnica)
    KL_CAMPO(fg_coord_spaziale_1)
    KL_CAMPO(fg_coord_spaziale_2)
    KL_CAMPO(fg_coord_spaziale_3)
    KL_CAMPO(c_griglia_padre)
    KL_CAMPO(c_griglia_figlio)
    KL_CAMPO(c_categoria_preferenziale)
    KL_CAMPO(c_categoria_preferenziale_1)
    KL_CAMPO(c_scheda_secondaria)
#undef KL_CAMPO
    c.push_back("TipoNodo=" + Testo(n.TipoNodo() == tnGrafico));
    c.push_back("scheda=" + n.SchedaEsplosa().GetScheda() + "/" + n.SchedaEsplosa().GetFamiglia() + "/" +
                n.SchedaEsplosa().GetModello());
    return c;
}

// The tree below a node in pre-order, each node as its fields; PEscluso leaves a node out with
// its subtree.
std::vector<std::vector<std::string>> Nodi(TKLDistintaBaseNodo* PRadice,
                                           const TKLDistintaBaseNodo* PEscluso = nullptr) {
    std::vector<std::vector<std::string>> nodi;
    std::function<void(TKLDistintaBaseNodo*)> visita = [&](TKLDistintaBaseNodo* n) {
        if (n == PEscluso) return;
        nodi.push_back(Campi(*n));
        for (TKLDistintaBaseNodo* f = n->GetNodoFiglio(); f != nullptr; f = f->GetNodoSuccessivo())
            visita(f);
    };
    visita(PRadice);
    return nodi;
}

// How two trees differ, node by node in pre-order and field by field (empty when they do not).
std::string Differenze(TKLDistintaBaseNodo* PAttesa, TKLDistintaBaseNodo* PTrovata,
                       const TKLDistintaBaseNodo* PEscluso = nullptr) {
    const auto attesi = Nodi(PAttesa, PEscluso);
    const auto trovati = Nodi(PTrovata);
    std::string d;
    if (attesi.size() != trovati.size())
        d +=
            std::to_string(attesi.size()) + " nodes expected, " + std::to_string(trovati.size()) + " found\n";
    for (std::size_t i = 0; i < attesi.size() && i < trovati.size(); ++i)
        for (std::size_t j = 0; j < attesi[i].size(); ++j)
            if (attesi[i][j] != trovati[i][j])
                d += "node " + std::to_string(i) + ": " + attesi[i][j] + " expected, " + trovati[i][j] + "\n";
    return d;
}

// The explosion of R with the sheet NEUTRA, and the values a stored node may carry on top of it.
std::unique_ptr<TKLDistintaBase> Esplodi(TKLGestoreConnessioni* PGestore) {
    auto d = std::make_unique<TKLDistintaBase>(PGestore, nullptr, nullptr);
    d->SetDistinta("R");
    d->SetSchedaTecnica("NEUTRA");
    d->SetQuantitaDaEsplodere(2);
    d->Setdt_esplosione(rtl::EncodeDate(2026, 6, 15));
    d->DoEsplosioneScalare("*", tcmeAggiornaInBaseAlMagazzinoDiAnagrafica, false, teGlobale);
    return d;
}

void Decora(TKLDistintaBase& d) {
    TKLDistintaBaseNodo* a1 = Trova(d.Radice(), "A1");
    a1->Setc_part_program("PP9");
    a1->Setfg_tipo_part_program(2);
    a1->Setc_part_program_impostato(true);
    a1->Setpp_parametro_1(1.5);
    a1->Setc_part_program3(rtl::Variant(std::string("PP-3")));
    a1->Setinformazione_1("INFO");
    a1->Setgg_lead_time({5, false});
    a1->Setc_tipo_gestione({"TG", false});
    a1->Setdt_fabbisogno({rtl::EncodeDate(2026, 7, 1), false});
    a1->Setc_tipo_collo("CL");
    a1->Setfg_e_collo(1);
    a1->Setriferimento_disegno("DIS-1");
    a1->Setc_centro_lavoro("CL1");
    a1->Setc_centro_montaggio("CM1");
    a1->Setfg_articolo_speciale(1);
    auto nota = std::make_unique<TKLDBNodoNota>();
    nota->c_nota = "N1";
    nota->c_raggr_documento_4 = "R4";
    nota->testo = "prima nota";
    a1->ListaNote().AddNota(std::move(nota));
    a1->ListaNote().AddNota(std::make_unique<TKLDBNodoNota>());
    auto alternativa = std::make_unique<TKLDBAlternativaDistinta>();
    alternativa->c_distinta_alternativa = "ALT1";
    alternativa->fg_in_uso = 1;
    a1->ListaAlternativa().Add("ALT1", alternativa.release());
    TKLDistintaBaseNodo* a1a = Trova(d.Radice(), "A1a");
    a1a->SetTipoNodo(tnGrafico);
    a1a->Setpart_number_proprio("PN1");
    a1a->SetnIDX(7);
    a1a->SetnIDX_padre(3);
    a1a->Setn_IDX(7);
    TKLDistintaBaseNodo* b = Trova(d.Radice(), "B");
    b->Setn_dim_1_esp(600);
    b->Setn_dim_1_esp_rid(450.5);
    b->Setn_dim_x_eff(450.5);
    b->Setn_dim_sez_1(440);
    b->Setn_dim_sez_x(440);
    b->Setn_dim_3_esp_rid(18);
    b->Setn_dim_z_eff(18);
    b->Setsg_um_dim1_esploso("L");
    b->Setfg_tipo_gg_rilascio({0, false});
}

class EsplosoTest : public cachetest::CacheTest {
protected:
    EsplosoTest() { Distinta(db_); }

    std::string Memorizza(TKLDistintaBase& d) {
        std::string alias;
        d.NuovoAlias(alias);
        d.MemorizzaAlias(alias, 2026, "OC", 12, 3, 1);
        return alias;
    }
    // A new explosion object whose root is rebuilt from the alias.
    std::unique_ptr<TKLDistintaBase> Rileggi(const std::string& PAlias) {
        auto r = std::make_unique<TKLDistintaBase>(Manager(), nullptr, nullptr);
        r->SetQuantitaDaEsplodere(2);
        r->KLDB_PopolaAlberoDaEsploso(PAlias);
        return r;
    }
    // (number, sequence, kind, new, article) of each change recorded for the order row the
    // tests store under, in number order.
    std::string Modifiche() {
        return db_
            .Scalar("SELECT COALESCE(group_concat(r, ' '), '') FROM (SELECT n_progressivo_esploso || ':' || "
                    "n_sequenza_esploso || ':' || fg_tipo_operazione || ':' || fg_esploso_nuovo || ':' || "
                    "c_articolo_esploso r FROM ordini_clienti_righe_esp_mod WHERE n_anno = 2026 AND "
                    "c_numeratore = 'OC' AND n_ordine = 12 AND n_riga = 3 AND n_progressivo = 1 ORDER BY "
                    "n_progressivo_esploso)")
            .AsString();
    }
    // (sequence, parent sequence, article) of each stored row of the alias.
    std::string Righe(const std::string& PAlias) {
        return db_
            .Scalar(
                "SELECT group_concat(r, ' ') FROM (SELECT n_sequenza_esploso || '<' || "
                "n_sequenza_esploso_padre || ':' || c_articolo_esploso r FROM distinte_basi_esploso WHERE "
                "c_alias = '" +
                PAlias + "' ORDER BY n_sequenza_esploso)")
            .AsString();
    }
    // "article:value" of a column of each stored row of the alias, in sequence order.
    std::string Colonna(const std::string& PAlias, const std::string& PColonna) {
        return db_
            .Scalar("SELECT group_concat(r, ' ') FROM (SELECT c_articolo_esploso || ':' || " + PColonna +
                    " r FROM distinte_basi_esploso WHERE c_alias = '" + PAlias +
                    "' ORDER BY n_sequenza_esploso)")
            .AsString();
    }
};

// A's article is first managed at assembly (1). Below it every node takes the creation kind 3
// when it has children and 4 when it has none, whatever its article says, and a childless node
// elsewhere takes 1: the value is the node's fg_primo_gestito_montaggio, stored as
// fg_tipo_creazione and read back into it. An explosion of kind 0 (explored below A because its
// links ask to go beyond the first managed node) stores as exploded further (fg_tipo_esploso 1)
// each node of 1, 2 or 3 with a child.
TEST_F(EsplosoTest, TheCreationKindPassesDownTheBranchOfAFirstManagedNodeAndIsStored) {
    db_.Exec("UPDATE art_gestionali SET fg_primo_gestito_montaggio = 1 WHERE c_articolo = 'A'");
    const struct {
        const char* nome;
        TTipoEsplosione tipo;
        int oltre; // fg_esplodi_oltre_il_pgm of the links to A and A1
        const char* creazione;
        const char* esploso;
    } casi[] = {
        {"global", teGlobale, 0, "R:0 A:1 A1:3 A1a:4 B:1", "R:1 A:1 A1:1 A1a:1 B:1"},
        {"to the first level, beyond the first managed node", teFinoAlPrimoLivello, 1,
         "R:0 A:1 A1:3 A1a:4 B:1", "R:0 A:1 A1:1 A1a:0 B:0"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        db_.Exec("UPDATE distinte_basi SET fg_esplodi_oltre_il_pgm = " + std::to_string(c.oltre) +
                 " WHERE c_articolo_componente IN ('A', 'A1')");
        TKLDistintaBase d(Manager(), nullptr, nullptr);
        d.SetDistinta("R");
        d.SetSchedaTecnica("NEUTRA");
        d.SetQuantitaDaEsplodere(2);
        d.Setdt_esplosione(rtl::EncodeDate(2026, 6, 15));
        d.DoEsplosioneScalare("*", tcmeAggiornaInBaseAlMagazzinoDiAnagrafica, false, c.tipo);
        ASSERT_EQ(Albero(d.Radice()), "R[A[A1[A1a]] B]");
        EXPECT_EQ(Trova(d.Radice(), "A1")->fg_primo_gestito_montaggio(), 3);
        const std::string alias = Memorizza(d);
        EXPECT_EQ(Colonna(alias, "fg_tipo_creazione"), c.creazione);
        EXPECT_EQ(Colonna(alias, "fg_tipo_esploso"), c.esploso);
        auto r = Rileggi(alias);
        std::string letti;
        for (TKLDistintaBaseNodo* n = r->FirstEsploso(); n != nullptr; n = r->GetNextEsploso())
            letti += (letti.empty() ? "" : " ") + n->c_articolo_componente() + ":" +
                     std::to_string(n->fg_primo_gestito_montaggio());
        EXPECT_EQ(letti, c.creazione);
    }
}

TEST_F(EsplosoTest, TheFlatListCursorWalksTheTreeInPreOrder) {
    auto d = Esplodi(Manager());
    EXPECT_TRUE(d->EUnaDistinta());
    std::string visti;
    for (TKLDistintaBaseNodo* n = d->FirstEsploso(); n != nullptr; n = d->GetNextEsploso())
        visti += n->c_articolo_componente() + " ";
    EXPECT_EQ(visti, "R A A1 A1a B ");
    EXPECT_EQ(d->GetNextEsploso(), nullptr);
    // Starting again gives the root first.
    EXPECT_EQ(d->FirstEsploso(), d->Radice());
    TKLDistintaBase vuota(Manager(), nullptr, nullptr);
    EXPECT_FALSE(vuota.EUnaDistinta());
    EXPECT_EQ(vuota.FirstEsploso(), vuota.Radice());
    EXPECT_EQ(vuota.GetNextEsploso(), nullptr);
}

TEST_F(EsplosoTest, AStoredTreeIsRebuiltNodeByNode) {
    auto d = Esplodi(Manager());
    Decora(*d);
    const std::string alias = Memorizza(*d);
    EXPECT_EQ(alias, "1");
    EXPECT_EQ(Righe(alias), "0<0:R 1<0:A 2<1:A1 3<2:A1a 4<0:B");
    auto r = Rileggi(alias);
    EXPECT_EQ(Albero(r->Radice()), "R[A[A1[A1a]] B]");
    EXPECT_EQ(Differenze(d->Radice(), r->Radice()), "");
    EXPECT_TRUE(r->SequenzeEsplosoCalcolate());
    EXPECT_EQ(r->fg_tipo_esploso(), 1);
    EXPECT_TRUE(r->EUnEsplosoNuovo());
    // The rebuilt tree's flat list is ready.
    EXPECT_EQ(r->ElencoEsplosi().Count(), 5);
    // The link coefficient is not stored: the node reads the coefficient cumulated from the root.
    EXPECT_DOUBLE_EQ(Trova(r->Radice(), "A1")->n_coefficente_impiego(), 6);
    EXPECT_DOUBLE_EQ(Trova(r->Radice(), "A1")->qta_esplosa(), 12);
    EXPECT_EQ(Trova(r->Radice(), "A1")->ds_estesa_padre(), "Articolo A");
    EXPECT_EQ(Trova(r->Radice(), "A1")->ds_aggiuntiva_padre(), "Agg A");
    // Notes and alternatives are stored, not read back.
    EXPECT_EQ(db_.Count("distinte_basi_esploso_note", "n_sequenza_esploso = 2"), 2);
    EXPECT_EQ(db_.Scalar("SELECT c_raggr_documento4 || '/' || testo FROM distinte_basi_esploso_note WHERE "
                         "n_progressivo_nota = 0 AND n_sequenza_esploso = 2")
                  .AsString(),
              "R4/prima nota");
    EXPECT_EQ(db_.Scalar("SELECT c_distinta_alternativa || '/' || n_progressivo || '/' || fg_in_uso FROM "
                         "distinte_basi_esploso_alternativo WHERE n_sequenza_esploso = 2")
                  .AsString(),
              "ALT1/1/1");
    EXPECT_EQ(Trova(r->Radice(), "A1")->NumeroNote(), 0);
}

TEST_F(EsplosoTest, WhatIsWrittenAsNullOrAsAFlag) {
    auto d = Esplodi(Manager());
    Decora(*d);
    Trova(d->Radice(), "B")->Setinformazione_1("   ");
    Trova(d->Radice(), "B")->Setfg_tipo_operazione(1);
    const std::string alias = Memorizza(*d);
    const auto riga = [&](const std::string& PArticolo, const std::string& PColonne) {
        return db_.Scalar("SELECT " + PColonne + " FROM distinte_basi_esploso WHERE c_alias = '" + alias +
                          "' AND c_articolo_esploso = '" + PArticolo + "'");
    };
    struct Caso {
        const char* articolo;
        const char* espressione;
        const char* atteso;
    };
    for (const Caso& c : {
             // A part program never set: all four Null.
             Caso{"B",
                  "COALESCE(c_part_program, 'N') || COALESCE(fg_tipo_part_program, 'N') || "
                  "COALESCE(pp_parametro_1, 'N') || COALESCE(pp_parametro_2, 'N')",
                  "NNNN"},
             Caso{"A1", "c_part_program || '/' || fg_tipo_part_program || '/' || pp_parametro_1",
                  "PP9/2/1.5"},
             Caso{"A1", "COALESCE(c_part_program1, 'N') || c_part_program3", "NPP-3"},
             // Blank free information is Null.
             Caso{"B", "COALESCE(informazione_1, 'N')", "N"},
             Caso{"A1", "informazione_1", "INFO"},
             Caso{"B", "fg_modificato", "1"},
             Caso{"A1", "fg_modificato", "0"},
             // A graphic node is marked, another has Null.
             Caso{"A1a", "fg_tipo_nodo", "1"},
             Caso{"A1", "COALESCE(fg_tipo_nodo, 'N')", "N"},
             Caso{"A1a", "n_IDX || '/' || n_IDX_padre", "7/3"},
             // Nullable values: Null when null.
             Caso{"A1", "gg_lead_time || c_tipo_gestione || COALESCE(gg_rilascio, 'N')", "5TGN"},
             Caso{"B", "COALESCE(gg_lead_time, 'N') || fg_tipo_gg_rilascio", "N0"},
             // The exploded coefficient, the neutral key, a valid explosion.
             Caso{"A1", "n_coefficente_impiego", "6"},
             Caso{"A1", "n_anno || c_numeratore || n_ordine || n_riga || n_progressivo", "0*000"},
             Caso{"R", "fg_valido || '/' || fg_tipo_esploso || '/' || n_livello", "1/1/0"},
             Caso{"A1a", "n_livello", "3"},
             Caso{"B",
                  "CAST(n_dim1_originale AS INT) || '/' || n_dim1_esploso || '/' || CAST(n_dim_1_sezionatura "
                  "AS INT)",
                  "600/450.5/440"},
         })
        EXPECT_EQ(riga(c.articolo, c.espressione).AsString(), c.atteso)
            << c.articolo << ": " << c.espressione;
    // Read back, a node changed by hand is marked changed.
    EXPECT_EQ(Trova(Rileggi(alias)->Radice(), "B")->fg_tipo_operazione(), 2);
}

TEST_F(EsplosoTest, TheOrderRowIsTheKeyWhenDimensionsAreUndefinedOrTheTreeWasChangedByHand) {
    auto d = Esplodi(Manager());
    d->Setesp_mod_man(true);
    std::string alias = Memorizza(*d);
    const auto chiave = [&](const std::string& a) {
        return db_
            .Scalar("SELECT n_anno || c_numeratore || n_ordine || n_riga || n_progressivo FROM "
                    "distinte_basi_esploso WHERE c_alias = '" +
                    a + "' AND n_sequenza_esploso = 0")
            .AsString();
    };
    EXPECT_EQ(chiave(alias), "2026OC1231");
    d->Setesp_mod_man(false);
    d->SetDimensioniDefinite(false);
    alias = Memorizza(*d);
    EXPECT_EQ(alias, "2");
    EXPECT_EQ(chiave(alias), "2026OC1231");
    // A tree completed from outside, or made for the price alone, is stored as not valid for reuse.
    d->SetDimensioniDefinite(true);
    const struct {
        bool completato;
        bool soloPerPrezzi;
        int valido;
    } casi[] = {{true, false, 0}, {false, true, 0}, {false, false, 1}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.completato) + std::to_string(c.soloPerPrezzi));
        d->Setesp_grafica(c.completato);
        d->SetSoloPerPrezzi(c.soloPerPrezzi);
        alias = Memorizza(*d);
        EXPECT_EQ(chiave(alias), "0*000");
        EXPECT_EQ(
            db_.Scalar("SELECT MAX(fg_valido) FROM distinte_basi_esploso WHERE c_alias = '" + alias + "'")
                .AsInteger(),
            c.valido);
    }
}

// A cancelled node is stored with nothing below it; it and its subtree still take sequences.
TEST_F(EsplosoTest, ACancelledNodeIsLeftOutWithItsSubtree) {
    auto d = Esplodi(Manager());
    TKLDistintaBaseNodo* a = Trova(d->Radice(), "A");
    a->Setfg_annullato(1);
    const std::string alias = Memorizza(*d);
    EXPECT_EQ(Righe(alias), "0<0:R 4<0:B");
    EXPECT_EQ(Trova(d->Radice(), "A1a")->n_sequenza_esploso(), 3);
    EXPECT_EQ(Trova(d->Radice(), "A1")->c_alias_distinta(), "");
    auto r = Rileggi(alias);
    EXPECT_EQ(Albero(r->Radice()), "R[B]");
    EXPECT_EQ(Differenze(d->Radice(), r->Radice(), a), "");
}

// Nodes added, changed or removed by hand are recorded against the order row as copies of their
// stored rows; a node left out of the stored tree has no row to copy, and its removal turns the
// order row's earlier record of its sequence into the deletion.
TEST_F(EsplosoTest, NodesChangedByHandAreRecordedAgainstTheOrderRow) {
    auto d = Esplodi(Manager());
    Trova(d->Radice(), "A1")->Setfg_tipo_operazione(1);
    Trova(d->Radice(), "A1a")->Setfg_tipo_operazione(3);
    Trova(d->Radice(), "B")->Setfg_tipo_operazione(2);
    Memorizza(*d);
    EXPECT_EQ(Modifiche(), "1:2:1:1:A1 2:-1:3:0:A1a 3:4:2:0:B");
    EXPECT_EQ(
        db_.Scalar("SELECT CAST(n_coefficente_impiego AS INT) || '/' || COALESCE(c_alias_origine, 'N') FROM "
                   "ordini_clienti_righe_esp_mod WHERE n_progressivo_esploso = 1")
            .AsString(),
        "6/N");

    // Stored again: A1 now cancelled and removed, A1a below it changed, B changed again.
    auto e = Esplodi(Manager());
    TKLDistintaBaseNodo* a1 = Trova(e->Radice(), "A1");
    a1->Setfg_annullato(1);
    a1->Setfg_tipo_operazione(3);
    Trova(e->Radice(), "A1a")->Setfg_tipo_operazione(2);
    Trova(e->Radice(), "B")->Setfg_tipo_operazione(2);
    const std::string alias = Memorizza(*e);
    EXPECT_EQ(Righe(alias), "0<0:R 1<0:A 4<0:B");
    EXPECT_EQ(Modifiche(), "1:-1:3:1:A1 2:-1:3:0:A1a 3:4:2:0:B");

    // Stored inside a transaction of the caller, the changes go with the tree when it rolls back.
    auto f = Esplodi(Manager());
    for (TKLDistintaBaseNodo* n = f->FirstEsploso(); n != nullptr; n = f->GetNextEsploso())
        n->Setfg_tipo_operazione(n->c_articolo_componente() == "A" ? 2 : 0);
    const KLDBTipoTransazione t = Manager()->KLDB_ApriTransazione();
    const std::string annullato = Memorizza(*f);
    const auto registrate = NewQuery(Manager()->ConnessionePrimaria(),
                                     "SELECT COUNT(*) n FROM ordini_clienti_righe_esp_mod WHERE "
                                     "n_sequenza_esploso = 1 AND c_articolo_esploso = 'A'");
    registrate->Open();
    EXPECT_EQ(registrate->FieldByName("n")->AsInteger(), 1);
    registrate->Close();
    Manager()->KLDB_RollbackTransazione(t);
    EXPECT_EQ(Modifiche(), "1:-1:3:1:A1 2:-1:3:0:A1a 3:4:2:0:B");
    EXPECT_EQ(Righe(annullato), "");
}

TEST_F(EsplosoTest, StoringRenumbersTheTreeUnlessAskedToKeepItsSequences) {
    auto d = Esplodi(Manager());
    int sequenza = 100;
    for (TKLDistintaBaseNodo* n = d->FirstEsploso(); n != nullptr; n = d->GetNextEsploso(), sequenza += 10)
        n->Setn_sequenza_esploso(sequenza);
    d->SetMantieniSeqEsplosoOriginale(true);
    std::string alias = Memorizza(*d);
    EXPECT_EQ(Righe(alias), "100<0:R 110<100:A 120<110:A1 130<120:A1a 140<100:B");
    EXPECT_EQ(Albero(Rileggi(alias)->Radice()), "R[A[A1[A1a]] B]");
    d->SetMantieniSeqEsplosoOriginale(false);
    alias = Memorizza(*d);
    EXPECT_EQ(Righe(alias), "0<0:R 1<0:A 2<1:A1 3<2:A1a 4<0:B");
    EXPECT_EQ(Trova(d->Radice(), "B")->n_sequenza_esploso(), 4);
}

TEST_F(EsplosoTest, ReadingAnAliasWithoutRowsChangesNothing) {
    auto d = Esplodi(Manager());
    d->KLDB_PopolaAlberoDaEsploso("99");
    EXPECT_EQ(Albero(d->Radice()), "R[A[A1[A1a]] B]");
    EXPECT_FALSE(d->SequenzeEsplosoCalcolate());
    EXPECT_EQ(d->Radice()->c_alias_distinta(), "");
}

TEST_F(EsplosoTest, ARowWhoseParentIsMissingFailsNamingIt) {
    auto d = Esplodi(Manager());
    const std::string alias = Memorizza(*d);
    db_.Exec("UPDATE distinte_basi_esploso SET n_sequenza_esploso_padre = 9 WHERE n_sequenza_esploso = 3");
    TKLDistintaBase r(Manager(), nullptr, nullptr);
    try {
        r.KLDB_PopolaAlberoDaEsploso(alias);
        ADD_FAILURE() << "no failure";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 101107);
        const std::string testo = e.what();
        EXPECT_NE(testo.find("ERRORE NELLA LETTURA DELL'ALIAS: 1"), std::string::npos) << testo;
        EXPECT_NE(testo.find("the stored row 3 (A1a) names the parent 9"), std::string::npos) << testo;
    }
    // Nothing of the alias stays under the root.
    EXPECT_EQ(Albero(r.Radice()), "R");
    EXPECT_EQ(r.ElencoEsplosi().Count(), 1);
    // A row whose article is gone drops out; its children then miss their parent.
    db_.Exec("UPDATE distinte_basi_esploso SET n_sequenza_esploso_padre = 2 WHERE n_sequenza_esploso = 3");
    db_.Exec("DELETE FROM art_generali WHERE c_articolo = 'A'");
    TKLDistintaBase s(Manager(), nullptr, nullptr);
    EXPECT_EQ(kltest::MessaggioSollevato([&] { s.KLDB_PopolaAlberoDaEsploso(alias); }), 101107);
}

TEST_F(EsplosoTest, TheWarehouseCodeOfAnArticleIsTakenWhenAsked) {
    auto d = Esplodi(Manager());
    const std::string alias = Memorizza(*d);
    TKLDistintaBase r(Manager(), nullptr, nullptr);
    r.SetEsplosioneArticoliMagazzino(true);
    r.KLDB_PopolaAlberoDaEsploso(alias);
    EXPECT_EQ(Trova(r.Radice(), "A1")->codice_articolo_tv(), "M-A1");
    EXPECT_EQ(Trova(r.Radice(), "A1")->ds_estesa_figlio(), "Magazzino A1");
    EXPECT_EQ(Trova(r.Radice(), "A1a")->codice_articolo_tv(), "A1a");
}

// A tree stored by an explosion, for the failure sweep.
struct MondoEsploso : cachetest::CacheWorld {
    MondoEsploso() {
        Distinta(db_);
        distinta = Esplodi(Manager());
        Decora(*distinta);
        // Changes by hand of every kind, on written nodes and on a cancelled one whose earlier
        // record the storing turns into its deletion.
        Trova(distinta->Radice(), "A")->Setfg_tipo_operazione(3);
        Trova(distinta->Radice(), "A1")->Setfg_tipo_operazione(1);
        Trova(distinta->Radice(), "B")->Setfg_tipo_operazione(2);
        TKLDistintaBaseNodo* a1a = Trova(distinta->Radice(), "A1a");
        a1a->Setfg_annullato(1);
        a1a->Setfg_tipo_operazione(3);
        db_.Insert("ordini_clienti_righe_esp_mod", {{"n_anno", 2026},
                                                    {"c_numeratore", "OC"},
                                                    {"n_ordine", 12},
                                                    {"n_riga", 3},
                                                    {"n_progressivo", 1},
                                                    {"n_progressivo_esploso", 1},
                                                    {"n_sequenza_esploso", 3},
                                                    {"fg_tipo_operazione", 2},
                                                    {"c_articolo_esploso", "A1a"}});
        distinta->NuovoAlias(alias);
    }
    std::unique_ptr<TKLDistintaBase> distinta;
    std::string alias;
    std::unique_ptr<TKLDistintaBase> riletta; // a new explosion that rebuilds the stored tree
};

TEST(EsplosoGuasti, AFailureAtAnyStatementOfStoringLeavesOnlyTheDrawnAlias) {
    fixtures::FaultSweep<MondoEsploso> sweep;
    sweep.database = [](MondoEsploso& m) { return &m.db_; };
    sweep.afterFailure = [](MondoEsploso& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.primary_.InTransaction());
    };
    const fixtures::FaultSweepResult esito = fixtures::SweepFaults(sweep, [](MondoEsploso& m) {
        try {
            m.distinta->MemorizzaAlias(m.alias, 2026, "OC", 12, 3, 1);
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), 101094);
            throw;
        }
    });
    // Four rows, two notes, one alternative and the changes (A: copy and deletion, A1, A1a's
    // deletion, B), inside one transaction.
    EXPECT_GE(esito.statements, 13u);
    int inserimenti = 0;
    int eliminazioni = 0;
    for (std::size_t i = 0; i < esito.texts.size(); ++i) {
        if (esito.texts[i].find("ordini_clienti_righe_esp_mod") != std::string::npos) {
            EXPECT_TRUE(esito.inTransaction[i]) << esito.texts[i];
        }
        if (esito.texts[i].find("INSERT INTO ordini_clienti_righe_esp_mod") != std::string::npos)
            ++inserimenti;
        if (esito.texts[i].find("UPDATE ordini_clienti_righe_esp_mod") != std::string::npos) ++eliminazioni;
    }
    EXPECT_EQ(inserimenti, 4);
    EXPECT_EQ(eliminazioni, 2);
}

TEST(EsplosoGuasti, AFailureAtAnyStatementOfRebuildingLeavesTheRootWithoutChildren) {
    fixtures::FaultSweep<MondoEsploso> sweep;
    sweep.make = [] {
        auto m = std::make_unique<MondoEsploso>();
        m->distinta->MemorizzaAlias(m->alias, 0, "*", 0, 0, 0);
        m->riletta = std::make_unique<TKLDistintaBase>(m->Manager(), nullptr, nullptr);
        return m;
    };
    sweep.database = [](MondoEsploso& m) { return &m.db_; };
    sweep.afterFailure = [](MondoEsploso& m, const fixtures::FaultPoint&) {
        EXPECT_EQ(m.riletta->Radice()->GetNodoFiglio(), nullptr);
        EXPECT_EQ(m.riletta->ElencoEsplosi().Count(), 1);
        EXPECT_FALSE(m.riletta->SequenzeEsplosoCalcolate());
    };
    const fixtures::FaultSweepResult esito = fixtures::SweepFaults(sweep, [](MondoEsploso& m) {
        try {
            m.riletta->KLDB_PopolaAlberoDaEsploso(m.alias);
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), 101107);
            throw;
        }
        return Albero(m.riletta->Radice());
    });
    EXPECT_GE(esito.failed, 1);
}

TEST(EsplosoConcorrenti, TwoProgramsStoringChangedTreesOfOneOrderRowNeverStoreTheSameNumber) {
    // Each program stores trees of one order row whose two children were added and changed by
    // hand, each tree with sequences of its own; a change number taken twice would break the key
    // of the changes and raise.
    constexpr int giri = 20;
    cachetest::InterpreterPath interprete;
    fixtures::TestDatabase db;
    db.Disconnect(); // each process opens its own connections after the fork
    const auto memorizza = [&](const std::string& PProgramma, int PPrima) {
        cachetest::OwnProgram programma(db);
        for (int i = 0; i < giri; ++i) {
            TKLDistintaBase d(programma.Manager(), nullptr, nullptr);
            d.SetMantieniSeqEsplosoOriginale(true);
            TKLDistintaBaseNodo* radice = d.Radice();
            radice->Setc_articolo_componente("R");
            radice->Setn_sequenza_esploso(PPrima + 10 * i);
            TKLDistintaBaseNodo* ultimo = nullptr;
            for (int k = 1; k <= 2; ++k) {
                ultimo = radice->AddFiglioDopo(radice, ultimo);
                ultimo->Setc_articolo_componente("C" + std::to_string(k));
                ultimo->Setn_sequenza_esploso(PPrima + 10 * i + k);
                ultimo->Setfg_tipo_operazione(k);
            }
            d.MemorizzaAlias(PProgramma + std::to_string(i), 2026, "OC", 12, 3, 1);
        }
    };
    const fixtures::TwoProcessesOutcome esito =
        fixtures::RunInTwoProcesses([&] { memorizza("P", 1000); }, [&] { memorizza("Q", 2000); });
    EXPECT_EQ(esito.error, "");
    EXPECT_TRUE(esito.otherSucceeded);
    EXPECT_EQ(db.Count("distinte_basi_esploso", ""), 2 * 3 * giri);
    EXPECT_EQ(db.Count("ordini_clienti_righe_esp_mod", ""), 2 * 2 * giri);
    EXPECT_EQ(db.Scalar("SELECT COUNT(DISTINCT n_progressivo_esploso) FROM ordini_clienti_righe_esp_mod")
                  .AsInteger(),
              2 * 2 * giri);
    EXPECT_EQ(db.Scalar("SELECT MAX(n_progressivo_esploso) FROM ordini_clienti_righe_esp_mod").AsInteger(),
              2 * 2 * giri);
}

} // namespace
