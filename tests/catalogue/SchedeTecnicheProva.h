#pragma once
// Small fixtures of the technical-sheet tests: a manager on a fresh database with a few
// categories and values, and sheets filled in one call.
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TdmBuffers.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace schedeprova {

// A root object's connection manager, with its own two connections, on a database file.
struct Gestore {
    explicit Gestore(const fixtures::TestDatabase& db) {
        db.Open(primaria);
        db.Open(secondaria);
        gestore = std::make_unique<TKLGestoreConnessioni>(&primaria, &secondaria, &dati, &env, &buffers,
                                                          nullptr, nullptr, nullptr, false, "");
    }
    KLDatabase primaria;
    KLDatabase secondaria;
    KLAPPENV env;
    TKLGesDatiAziendali dati{&primaria, &env};
    TdmBuffers buffers{&primaria, &dati, &env};
    std::unique_ptr<TKLGestoreConnessioni> gestore;
};

struct Valore {
    std::string categoria;
    std::string gruppo;
    std::string valore;
};

// Categories ANTA (order 10, group VETRI) and COL (order 20, group COLORI, reduction
// codes L/A/P, coordinates 1/2/3); values VETRO, BIANCO (further data CHIARO, numeric 12.5)
// and NERO; the description templates at their defaults.
inline void RigheCatalogo(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, ds_gruppo_categoria) VALUES "
            "('COLORI', 'Colori'), ('VETRI', 'Vetri')");
    db.Exec("INSERT INTO categorie (c_categoria, ds_categoria, ds_abbr_categoria, c_gruppo_categoria, "
            "n_ordinamento, sg_dim_riduzione, sg_dim_riduzione1, sg_dim_riduzione2, fg_coordinata, "
            "fg_coordinata1, fg_coordinata2) VALUES "
            "('ANTA', 'Anta', 'Ant.', 'VETRI', 10, '*', '*', '*', 0, 0, 0), "
            "('COL', 'Colore', 'Col.', 'COLORI', 20, 'L', 'A', 'P', 1, 2, 3)");
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, ds_abbr_valore, n_valore) VALUES "
            "('COLORI', 'BIANCO', 'Bianco opaco', 'Bianco', 12.5), ('COLORI', 'NERO', 'Nero', 'Nero', NULL), "
            "('VETRI', 'VETRO', 'Vetro satinato', 'Vetro', NULL)");
    db.Exec("INSERT INTO valori_dati_ulteriori (c_gruppo_categoria, c_valore, c_valore_1, c_valore_9) VALUES "
            "('COLORI', 'BIANCO', 'CHIARO', 'Z')");
}

// The numerator SCT of year 0 with last number PUltimo.
inline void NumeratoreSCT(fixtures::TestDatabase& db, int PUltimo) {
    db.Exec("INSERT INTO tab_numeratori (c_numeratore, fg_partenza_numeratore) VALUES ('SCT', 3)");
    db.Exec("INSERT INTO tab_numeratori_anni (c_numeratore, n_anno, n_ultimo_protocollo) VALUES ('SCT', 0, " +
            std::to_string(PUltimo) + ")");
}

// The three description templates stored (so that reading them writes nothing).
inline void ModelliDescrizione(fixtures::TestDatabase& db, const std::string& PEstesa,
                               const std::string& PAggiuntiva, const std::string& PAbbr) {
    for (const auto& [dato, valore] : {std::pair{"SCHEDA DESCRIZIONE ESTESA", PEstesa},
                                       std::pair{"SCHEDA DESCRIZIONE AGGIUNTIVA", PAggiuntiva},
                                       std::pair{"SCHEDA DESCRIZIONE ABBR", PAbbr}})
        db.Insert("tab_valori_aziendali",
                  {{"c_gruppo_utenti", "*"}, {"c_programma", "*"}, {"dato", dato}, {"valore", valore}});
}

// A sheet of family F, model M, with the given dimensions and values; not associated.
inline std::unique_ptr<TKLdmSchedaTecnica> Scheda(TKLGestoreConnessioni* PGestore,
                                                  std::initializer_list<Valore> PValori, int64_t x = 455000,
                                                  int64_t y = 0, int64_t z = 7200000,
                                                  const std::string& PFamiglia = "F",
                                                  const std::string& PModello = "M") {
    auto s = std::make_unique<TKLdmSchedaTecnica>(PGestore);
    s->SetFamiglia(PFamiglia);
    s->SetModello(PModello);
    s->SetDimX(x);
    s->SetDimY(y);
    s->SetDimZ(z);
    s->Associa = false;
    for (const Valore& v : PValori)
        s->SchedaTecnicaCategorie().AddValore(v.categoria, v.gruppo, v.valore);
    return s;
}

// Find-or-create of a sheet; the code.
inline std::string Inserisci(TKLdmSchedaTecnica& PScheda, const std::string& PManuale = "",
                             TKLtyTipoCostruzioneScheda PTipo = tcsAutomatica) {
    std::string codice;
    PScheda.InserisciSchedaTecnica(codice, PManuale, PTipo);
    return codice;
}

} // namespace schedeprova
