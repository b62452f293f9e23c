#pragma once
// The minimal pricing fixture of the price-list search: article ART1 (grid G1, warehouse M1,
// dimensions 80/45/60 on x/y/z) with sheet S1 of family F1 and model MD1 (x 80, values COL RED,
// HDL H1, TOP OAK) in list L1: head row 1000 points of kind 1; COL RED 200 absolute price; HDL H1
// 10 % price; TOP OAK 5 % surcharge; a width range 60-100 of 2 points per unit above 60. No
// coefficient, no formula; the company parameters of the search are stored, so a search writes
// nothing. The article's association row with the sheet is made at set-up.
#include "catalogue/RegoleSpecificaProva.h"
#include "catalogue/TKLArticoliScopo.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "platform/rtl/NumberText.h"
#include "pricing/TKLPrezzoListinoCST.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace reperimentoprova {

using Colonne = std::vector<std::pair<std::string, rtl::Variant>>;

inline void Parametro(fixtures::TestDatabase& db, const std::string& dato, const std::string& valore) {
    db.Exec("DELETE FROM tab_valori_aziendali WHERE dato = '" + dato + "'");
    db.Insert("tab_valori_aziendali",
              {{"c_gruppo_utenti", "*"}, {"c_programma", "*"}, {"dato", dato}, {"valore", valore}});
}

// A row of delta_punti of list L1: the given columns over article ART1, family F1, model MD1.
inline void DeltaPunti(fixtures::TestDatabase& db, const Colonne& colonne) {
    Colonne riga{{"c_listino", "L1"}, {"c_articolo", "ART1"}, {"c_famiglia", "F1"}, {"c_modello", "MD1"}};
    for (const auto& [nome, valore] : colonne) {
        bool sostituita = false;
        for (auto& [n, v] : riga)
            if (n == nome) {
                v = valore;
                sostituita = true;
            }
        if (!sostituita) riga.emplace_back(nome, valore);
    }
    db.Insert("delta_punti", riga);
}

// A head row of list L1 for an article, family and model with its points and calculation kind.
inline void Testa(fixtures::TestDatabase& db, const std::string& articolo, const std::string& famiglia,
                  const std::string& modello, double punti, int tipo) {
    db.Insert("delta_punti_testa", {{"c_listino", "L1"},
                                    {"c_articolo", articolo},
                                    {"c_famiglia", famiglia},
                                    {"c_modello", modello},
                                    {"n_delta_punti_attuale", punti},
                                    {"fg_tipo_calcolo_prezzo", tipo}});
}

inline void Catalogo(fixtures::TestDatabase& db) {
    regoleprova::Magazzini(db);
    db.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, ds_gruppo_categoria) VALUES "
            "('GCOL', 'Colori'), ('GHDL', 'Maniglie'), ('GTOP', 'Piani')");
    db.Exec("INSERT INTO categorie (c_categoria, ds_categoria, ds_abbr_categoria, c_gruppo_categoria, "
            "n_ordinamento) "
            "VALUES ('COL', 'Colore', 'Col', 'GCOL', 10), ('HDL', 'Maniglia', 'Man', 'GHDL', 20), "
            "('TOP', 'Piano', 'Pia', 'GTOP', 30)");
    db.Exec(
        "INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, ds_abbr_valore) VALUES "
        "('GCOL', 'RED', 'Rosso', 'Ros'), ('GCOL', 'BLU', 'Blu', 'Blu'), ('GHDL', 'H1', 'Maniglia 1', 'M1'), "
        "('GTOP', 'OAK', 'Rovere', 'Rov')");
    db.Insert("art_generali", {{"c_articolo", "ART1"},
                               {"c_magazzino", "M1"},
                               {"c_griglia_varianti", "G1"},
                               {"c_categoria_preferenziale", "*"},
                               {"c_categoria_preferenziale_1", "*"},
                               {"c_tipologia_articolo", "*"},
                               {"c_piano_codifica", "*"},
                               {"annullato", 0}});
    regoleprova::Regola(db, 0);
    regoleprova::Atomo(db, 0, 1);
    regoleprova::Riga(db, "art_gestionali", 7, "ART1", 0,
                      {{"c_griglia_magazzino", "*"},
                       {"c_raggr_magazzino", "R"},
                       {"c_um_tecnica", "PZ"},
                       {"c_um_stoccaggio", "PZ"},
                       {"n_dim1", 80.0},
                       {"n_dim2", 45.0},
                       {"n_dim3", 60.0},
                       {"fg_coord_spaziale_1", 0},
                       {"fg_coord_spaziale_2", 1},
                       {"fg_coord_spaziale_3", 2}});
    regoleprova::Riga(db, "art_amministrativi", 8, "ART1", 0);
    regoleprova::Riga(db, "art_spedizione", 9, "ART1", 0);
    db.Insert("schede_tecniche", {{"c_scheda", "S1"},
                                  {"c_famiglia", "F1"},
                                  {"c_modello", "MD1"},
                                  {"n_dim_1", 80.0},
                                  {"n_categorie", 3}});
    for (const auto& [categoria, gruppo, valore] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"COL", "GCOL", "RED"}, {"HDL", "GHDL", "H1"}, {"TOP", "GTOP", "OAK"}})
        db.Insert("schede_tecniche_categorie", {{"c_scheda", "S1"},
                                                {"c_categoria", categoria},
                                                {"c_valore", valore},
                                                {"c_gruppo_categoria", gruppo}});
    db.Insert("tab_listini",
              {{"c_listino", "L1"}, {"fg_prezzo_netto_da_figli", 0}, {"fg_calcolo_prezzo_netto", 1}});
    for (const char* dato : {"CALCOLO DELTA PUNTI %", "VALORI IN FORMULA LISTINO VENDITA",
                             "ARTICOLO OBBLIGATORIO A LISTINO", "VALORI NON SIGNIFICATIVI IN PREZZI OV"})
        Parametro(db, dato, "0");
    Parametro(db, "DP ARTICOLO NEUTRO SOLO SE ASSENTE", "0");
    Parametro(db, "DATI PREZZO VARIANTI RIGA ORDINE", "@C_VALORE@=@PREZZOLORDO@");

    Testa(db, "ART1", "F1", "MD1", 1000, 1);
    DeltaPunti(db, {{"c_categoria", "COL"},
                    {"c_gruppo_categoria", "GCOL"},
                    {"c_valore", "RED"},
                    {"n_delta_punti_attuale", 200.0}});
    DeltaPunti(db, {{"c_categoria", "HDL"},
                    {"c_gruppo_categoria", "GHDL"},
                    {"c_valore", "H1"},
                    {"n_delta_punti_attuale", 10.0},
                    {"fg_delta_punti_percentuale", 1}});
    DeltaPunti(db, {{"c_categoria", "TOP"},
                    {"c_gruppo_categoria", "GTOP"},
                    {"c_valore", "OAK"},
                    {"n_delta_punti_attuale", 5.0},
                    {"fg_delta_punti_percentuale", 1},
                    {"fg_sovrapprezzo", 1}});
    db.Insert("delta_punti_dimensioni", {{"c_listino", "L1"},
                                         {"c_articolo", "ART1"},
                                         {"c_famiglia", "F1"},
                                         {"c_modello", "MD1"},
                                         {"n_progressivo", 1},
                                         {"fg_dimensione", 0},
                                         {"n_dim_min", 60.0},
                                         {"n_dim_max", 100.0},
                                         {"fg_estremi", 4},
                                         {"fg_proporzionale", 1},
                                         {"n_delta_punti_attuale", 2.0}});
}

// The fixture with a price object set up for ART1 with S1 in L1, slot dpAttuale.
class MondoListino : public cachetest::CacheWorld {
public:
    MondoListino() {
        Catalogo(db_);
        // The association row of ART1 with S1, so that searches only read.
        TKLArticoliEsp articolo(Manager());
        articolo.SetArticolo("ART1");
        articolo.SetScheda("S1");
        articolo.CercaArticolo();
        prezzo.SetListino("L1");
        prezzo.SetArticolo("ART1");
        prezzo.SetArticoloAlias("ART1");
        prezzo.SetScheda("S1");
        prezzo.SetModello("MD1");
        prezzo.SetStatoListino(dpAttuale, rtl::EncodeDate(2024, 3, 1));
        Statements();
    }

    // The search, and the items' sort keys.
    std::string Cerca() {
        prezzo.Reperimento(tcpvNormale, rtl::EncodeDate(2024, 3, 1));
        std::string chiavi;
        for (int i = 0; i < prezzo.ElencoVarianti().Count(); ++i)
            chiavi += (i ? " " : "") + prezzo.ElencoVarianti().Strings(i);
        return chiavi;
    }

    // The price groups as "number/kind:price+surcharge" with their values' codes, each ended by ";".
    std::string Gruppi() {
        std::string testo;
        const auto& elenco = prezzo.GestoreGruppiPrezzi().ElencoGruppiCombinati();
        for (int i = 0; i < elenco.Count(); ++i) {
            const TKLGruppoListinoCombinato& g = elenco.GetGruppo(i);
            testo += std::to_string(g.NGruppo()) + "/" + std::to_string(g.FTipoGruppo) + ":" +
                     rtl::FloatToStr(g.FPrezzo) + "+" + rtl::FloatToStr(g.FSovrapprezzo);
            for (int v = 0; v < g.FListaVarianti.Count(); ++v)
                testo += " " + g.FListaVarianti.GetVariante(v).FValore;
            testo += ";";
        }
        return testo;
    }

    TKLPrezzoListinoCST prezzo{Manager()};
};

} // namespace reperimentoprova
