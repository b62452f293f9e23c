#pragma once
// The technical data of three kinds of variant values that design programs draw: sinks with their
// recesses by worktop height, handles with their shapes by pitch and their positions, cooktops.
// The configurator hub reads each once per group and value (TW9comGestoreDatiValori.cpp) and keeps
// it until Reset, owned through std::shared_ptr; wrappers reach a part of an entry (a recess, a
// shape, a list of recesses) through the entry's own pointer, so they report it freed once the
// hub let go of it. The properties carry the names of the columns they are read from.
#include "core/TObjectW9.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RecordFields;

// One recess of a sink: the worktop-height range it fits (Z_MIN_TOP < height <= Z_MAX_TOP), its key
// and the positions of its holes.
class TW9comdatiLavaboPos : public TObjectW9 {
public:
    // Every column of a row of the recess query.
    void Leggi(RecordFields& PCampi);

    std::string CHIAVE;
    double Z_MIN_TOP = 0;
    double Z_MAX_TOP = 0;
    double FORORUBRET1 = 0;
    double FORORUBRET2 = 0;
    double FORORUBLAT1 = 0;
    double FORORUBLAT2 = 0;
    double FORORUBLAT3 = 0;
    double RIENLAVAB = 0;
    double POSLAV = 0;
    double POS3STAFPFS = 0;
    double ANGOLORUB = 0;
    double POS_X_RUBLAT = 0;
    double POS_Y_RUBLAT = 0;
    double POS_Z_RUBLAT = 0;
    int32_t FORORUBTIPO = 0;
    int32_t POSRUB = 0;
    std::string REGOLA;
};

// The recesses of a sink that fit one worktop height (not owned: the sink owns its recesses).
using TW9comListaLavaboPos = std::vector<TW9comdatiLavaboPos*>;

// The sink of one value, with its cut-out shape, its recesses and its neutral recess.
class TW9comdatiLavabo : public TObjectW9 {
public:
    // The columns of the first row of the sink query.
    void Leggi(RecordFields& PCampi);
    // The neutral recess: every hole position 0, no rule, the sink's own tap angle and hole kind.
    void ImpostaPosNeutro();

    // The recess fitting the height with that key; the neutral recess when none does.
    const TW9comdatiLavaboPos* RientroPerAltezza(double Pn_dim_z, const std::string& PCHIAVE) const;
    // Every recess fitting the height (whatever its key), made on the first request for that
    // height and kept. A height that is not a number is refused.
    const TW9comListaLavaboPos& RientriPerAltezza(double Pn_dim_z);
    // Whether a recess fits the height.
    static bool Adatto(const TW9comdatiLavaboPos& PRientro, double Pn_dim_z);

    std::string forma_scasso, tipo, marca, descrizione_breve, descrizione_estesa;
    std::string x_nominale, y_nominale, z_nominale;
    std::string codice_lavorazione, file_disegno, file_disegno_sat, file_disegno_sat_stil;
    std::string c_articolo_commerciale, ds_articolo_commerciale_1, ds_articolo_commerciale_2;
    std::string TPFOROINC, FileImmagineStampa;
    std::string c_valore_1, c_valore_2, c_valore_3, c_valore_4, c_valore_5, c_valore_6, c_valore_7,
        c_valore_8, c_valore_9;
    double x_reale = 0, y_reale = 0, z_reale = 0;
    double ALTINCVAS = 0, PROFINCVA = 0, LARGHIN = 0, RIENTLATVAS = 0, RIENINCVAS = 0, LARGHATT = 0;
    double RIENTLATATT = 0, RIENTATT = 0, ALTINCATT = 0, DMFOROASP = 0, ANGOLORUB = 0, LARGFORO = 0;
    double PROFFORO = 0, RIENINCFORO = 0, RIENTLATFOR = 0, QUOTACENTRALE = 0, VASCA = 0, RAGGIOINT = 0;
    double RAGGIOEST = 0;
    int32_t FORORUBTIPO = 0;

    std::vector<std::unique_ptr<TW9comdatiLavaboPos>> FListaRientri;
    TW9comdatiLavaboPos FPosLavaboNeutro;
    std::map<double, TW9comListaLavaboPos> FListaRientriPos;
};

// One shape of a handle, for a pitch value.
class TW9comdatiManiglia : public TObjectW9 {
public:
    void Leggi(RecordFields& PCampi);

    std::string c_gruppo_categoria_passo, c_valore_passo, chiave;
    std::string SAT1, SAT2, SAT3, texture1, texture2, texture3, materiale1, materiale2, materiale3, pers;
    double X = 0, Y = 0, Z = 0;
    int32_t n_R1 = 0, n_G1 = 0, n_B1 = 0, n_R2 = 0, n_G2 = 0, n_B2 = 0, n_R3 = 0, n_G3 = 0, n_B3 = 0;
};

// One position of a handle, by family, model, orientation, position and root.
class TW9comdatiManigliaPos : public TObjectW9 {
public:
    void Leggi(RecordFields& PCampi);

    std::string c_famiglia, c_modello, c_gruppo_categoria_orientamento, c_valore_orientamento;
    std::string c_gruppo_categoria_posizione, c_valore_posizione, c_radice, chiave, pers, orientamento,
        posizione;
    double DX_Man = 0, DY_Man = 0;
};

// The shapes and positions of one handle value, each in the order of its query.
class TW9comdatiManigliaValore : public TObjectW9 {
public:
    // The first shape that fits the pitch ("*" fits any) whose key is the given one or empty; null.
    TW9comdatiManiglia* Forma(const std::string& Pc_gruppo_categoria_passo,
                              const std::string& Pc_valore_passo, const std::string& Pchiave) const;
    // The first position whose family, model, orientation, position and root each are the given
    // one or "*", and whose key is the given one or empty; null.
    TW9comdatiManigliaPos* Posizione(const std::string& Pc_famiglia, const std::string& Pc_modello,
                                     const std::string& Pc_gruppo_categoria_orientamento,
                                     const std::string& Pc_valore_orientamento,
                                     const std::string& Pc_gruppo_categoria_posizione,
                                     const std::string& Pc_valore_posizione, const std::string& Pc_radice,
                                     const std::string& Pchiave) const;

    std::vector<std::unique_ptr<TW9comdatiManiglia>> FListaDati;
    std::vector<std::unique_ptr<TW9comdatiManigliaPos>> FListaDatiPos;
};

// The cooktop of one value (every property 0 or empty when the value has none).
class TW9comdatiPianoCottura : public TObjectW9 {
public:
    void Leggi(RecordFields& PCampi);

    double n_larghezza = 0, n_profondita = 0, n_altezza_bordo = 0, n_larghezza_foro = 0,
           n_profondita_foro = 0;
    double n_raggio_foro = 0, n_larghezza_invaso = 0, n_profondita_invaso = 0, n_altezza_invaso = 0;
    double n_rientro_laterale_invaso = 0, n_y_fronte_invaso = 0, n_larghezza_scatola = 0,
           n_profondita_scatola = 0;
    double n_altezza_scatola = 0, n_rientro_laterale_scatola = 0, n_y_fronte_scatola = 0;
    double n_posizione_pipetta_gas_x = 0, n_posizione_pipetta_gas_y = 0, n_posizione_pipetta_gas_z = 0;
    double n_posizione_cavo_elettrico_x = 0, n_altezza_areazione = 0;
    int32_t fg_ganci_laterali = 0, fg_ganci_frontali = 0, fg_attivo = 0;
    std::string posizione_pipetta_gas, tipologia_foro, codice_cam, coperchio, c_predisposizione_cappa,
        ds_predisposizione_cappa;
};
