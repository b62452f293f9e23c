#pragma once
// The definition of one custom table (tab_personalizzate_testa, in use for article types:
// fg_esterna 0, fg_modalita_utilizzo 1) and the key text under which an article's row is
// stored in it: the concatenation, in this order and only for the parts whose flag is 1, of
//   "MA=" warehouse, "FA=" family of the sheet, "MO=" model of the sheet,
//   "GC1=" group "V1=" value, "GC2=" group "V2" value, "GC3=" group "V3=" value,
//   "SA=" satellite value (the text the table's script gives).
// A category part takes the first category value of the sheet, in list order, whose group
// is the part's group (group flag 1) or else whose category is the part's category, and
// carries that value's group and value; without one it is its two labels alone. The
// second part's value label is "V2", without "=", as stored keys have it. The article is
// not part of the key: callers restrict the rows to the article themselves.
//
// The definition is read once per table code and kept; a code without a definition gives
// the empty key (every flag 0) and is read again at the next call. One object serves one
// caller at a time.
#include "core/TObjectW9.h"

#include <string>

class TKLdmSchedaTecnica;

class TKLTabPersTipologiaArticoliBase : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLTabPersTipologiaArticoliBase";

    // Not loaded; every flag 0.
    explicit TKLTabPersTipologiaArticoliBase(TKLGestoreConnessioni* PGestoreConnessioni);

    // Reads the definition of c_tabella unless it is the one loaded. A failure of the
    // statement raises KLExcW9 108745 carrying it, and leaves the object not loaded.
    void CaricaDatiBase();
    // The key text of an article's row in table Pc_tabella: the definition loaded, the
    // satellite value computed (see CalcolaValoreSatellite), then CalcolaValoreChiaveTabella.
    std::string CalcolaValoreChiave(const std::string& Pc_tabella, const std::string& Pc_magazzino,
                                    const std::string& Pc_articolo, const TKLdmSchedaTecnica& PScheda,
                                    double Pn_dim1_eff, double Pn_dim2_eff, double Pn_dim3_eff);
    // The key text from given parts, with the loaded definition.
    std::string CalcolaValoreChiaveTabella(const std::string& Pc_magazzino, const std::string& Pc_articolo,
                                           const TKLdmSchedaTecnica& PScheda,
                                           const std::string& Pc_valore_satellite) const;

    const std::string& c_tabella() const { return Fc_tabella; }
    void Set_c_tabella(const std::string& Value) { Fc_tabella = Value; }
    bool Caricato() const { return FCaricato; }
    int fg_con_magazzino() const { return Ffg_con_magazzino; }
    int fg_con_articolo() const { return Ffg_con_articolo; }
    int fg_con_gruppo_categoria_1() const { return FParti[0].fg_con_gruppo_categoria; }
    int fg_con_gruppo_categoria_2() const { return FParti[1].fg_con_gruppo_categoria; }
    int fg_con_gruppo_categoria_3() const { return FParti[2].fg_con_gruppo_categoria; }
    int fg_con_categoria_1() const { return FParti[0].fg_con_categoria; }
    int fg_con_categoria_2() const { return FParti[1].fg_con_categoria; }
    int fg_con_categoria_3() const { return FParti[2].fg_con_categoria; }
    const std::string& c_categoria_1() const { return FParti[0].c_categoria; }
    const std::string& c_categoria_2() const { return FParti[1].c_categoria; }
    const std::string& c_categoria_3() const { return FParti[2].c_categoria; }

private:
    struct ParteCategoria {
        int fg_con_gruppo_categoria = 0;
        std::string c_gruppo_categoria;
        int fg_con_categoria = 0;
        std::string c_categoria;
    };
    // The satellite value: with fg_con_tabella_satellite 1 and a script, the text the
    // script gives over c_magazzino, c_articolo, c_famiglia, c_modello (texts), n_dim1_eff,
    // n_dim2_eff, n_dim3_eff (numbers) and the sheet's category values (the GEST_ variables,
    // without non-significant values); else empty. A failing script raises TKLFormula's
    // 106434.
    std::string CalcolaValoreSatellite(const std::string& Pc_magazzino, const std::string& Pc_articolo,
                                       const TKLdmSchedaTecnica& PScheda, double Pn_dim1_eff,
                                       double Pn_dim2_eff, double Pn_dim3_eff) const;
    void Azzera();

    bool FCaricato = false;
    // The code whose definition is loaded.
    std::string FTabellaCaricata;
    std::string Fc_tabella;
    int Ffg_con_magazzino = 0;
    int Ffg_con_articolo = 0;
    int Ffg_con_famiglia = 0;
    int Ffg_con_modello = 0;
    ParteCategoria FParti[3];
    int Ffg_con_tabella_satellite = 0;
    std::string Fscript_chiave;
};
