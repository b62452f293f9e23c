#pragma once
// The fixed variable names under which formulas stored in the database find their inputs.
// Formula authors rely on every name here, so each one is part of the stored-data contract
// and is written in this table only: TKLFormula's named setters are made from it.
//
// KL_FORMULA_VARIABILI(NUMERO, TESTO, TESTO_NON_VUOTO) expands to one line per setter:
//   NUMERO(Setter, "name")           a number: the value (a variant) converted to a double
//   TESTO(Setter, "name")            a text, written as given
//   TESTO_NON_VUOTO(Setter, "name")  a text, written as a single blank " " when empty
// The numbering "B1", "B2", ... starts again for every kind of formula.

// clang-format off
#define KL_FORMULA_VARIABILI(NUMERO, TESTO, TESTO_NON_VUOTO)                                  \
    /* Bill-of-materials link formulas: parent (Padre), component (Componente), sibling      \
       (Fratello) and grandparent (Nonno); "B1" to "B102" without gaps. */                   \
    NUMERO(SetVarPadrex_originale, "B1")                                                      \
    NUMERO(SetVarPadrey_originale, "B2")                                                      \
    NUMERO(SetVarPadrez_originale, "B3")                                                      \
    NUMERO(SetVarPadrex_effettiva, "B4")                                                      \
    NUMERO(SetVarPadrey_effettiva, "B5")                                                      \
    NUMERO(SetVarPadrez_effettiva, "B6")                                                      \
    NUMERO(SetVarComponentex_originale, "B7")                                                 \
    NUMERO(SetVarComponentey_originale, "B8")                                                 \
    NUMERO(SetVarComponentez_originale, "B9")                                                 \
    NUMERO(SetVarComponentex_effettiva, "B10")                                                \
    NUMERO(SetVarComponentey_effettiva, "B11")                                                \
    NUMERO(SetVarComponentez_effettiva, "B12")                                                \
    NUMERO(SetVarFratellox_originale, "B13")                                                  \
    NUMERO(SetVarFratelloy_originale, "B14")                                                  \
    NUMERO(SetVarFratelloz_originale, "B15")                                                  \
    NUMERO(SetVarFratellox_effettiva, "B16")                                                  \
    NUMERO(SetVarFratelloy_effettiva, "B17")                                                  \
    NUMERO(SetVarFratelloz_effettiva, "B18")                                                  \
    NUMERO(SetVarPadren_coefficente_impiego, "B19")                                           \
    NUMERO(SetVarComponenten_coefficente_impiego, "B20")                                      \
    NUMERO(SetVarFratellon_coefficente_impiego, "B21")                                        \
    TESTO(SetVarFamiglia, "B22")                                                              \
    TESTO(SetVarModello, "B23")                                                               \
    TESTO(SetVarFamigliaRadice, "B24")                                                        \
    TESTO(SetVarModelloRadice, "B25")                                                         \
    NUMERO(SetVarPadredim1_originale, "B26")                                                  \
    NUMERO(SetVarPadredim2_originale, "B27")                                                  \
    NUMERO(SetVarPadredim3_originale, "B28")                                                  \
    NUMERO(SetVarPadredim1_effettiva, "B29")                                                  \
    NUMERO(SetVarPadredim2_effettiva, "B30")                                                  \
    NUMERO(SetVarPadredim3_effettiva, "B31")                                                  \
    TESTO(SetVarPadresg_um_dim1, "B32")                                                       \
    TESTO(SetVarPadresg_um_dim2, "B33")                                                       \
    TESTO(SetVarPadresg_um_dim3, "B34")                                                       \
    NUMERO(SetVarFratellodim1_originale, "B35")                                               \
    NUMERO(SetVarFratellodim2_originale, "B36")                                               \
    NUMERO(SetVarFratellodim3_originale, "B37")                                               \
    NUMERO(SetVarFratellodim1_effettiva, "B38")                                               \
    NUMERO(SetVarFratellodim2_effettiva, "B39")                                               \
    NUMERO(SetVarFratellodim3_effettiva, "B40")                                               \
    TESTO(SetVarFratellosg_um_dim1, "B41")                                                    \
    TESTO(SetVarFratellosg_um_dim2, "B42")                                                    \
    TESTO(SetVarFratellosg_um_dim3, "B43")                                                    \
    NUMERO(SetVarComponentedim1_originale, "B44")                                             \
    NUMERO(SetVarComponentedim2_originale, "B45")                                             \
    NUMERO(SetVarComponentedim3_originale, "B46")                                             \
    NUMERO(SetVarComponentedim1_effettiva, "B47")                                             \
    NUMERO(SetVarComponentedim2_effettiva, "B48")                                             \
    NUMERO(SetVarComponentedim3_effettiva, "B49")                                             \
    TESTO(SetVarComponentesg_um_dim1, "B50")                                                  \
    TESTO(SetVarComponentesg_um_dim2, "B51")                                                  \
    TESTO(SetVarComponentesg_um_dim3, "B52")                                                  \
    NUMERO(SetVarPadren_qta_esplosa, "B53")                                                   \
    NUMERO(SetVarNonnodim1_originale, "B54")                                                  \
    NUMERO(SetVarNonnodim2_originale, "B55")                                                  \
    NUMERO(SetVarNonnodim3_originale, "B56")                                                  \
    NUMERO(SetVarNonnodim1_effettiva, "B57")                                                  \
    NUMERO(SetVarNonnodim2_effettiva, "B58")                                                  \
    NUMERO(SetVarNonnodim3_effettiva, "B59")                                                  \
    TESTO(SetVarNonnosg_um_dim1, "B60")                                                       \
    TESTO(SetVarNonnosg_um_dim2, "B61")                                                       \
    TESTO(SetVarNonnosg_um_dim3, "B62")                                                       \
    NUMERO(SetVarNonnox_originale, "B63")                                                     \
    NUMERO(SetVarNonnoy_originale, "B64")                                                     \
    NUMERO(SetVarNonnoz_originale, "B65")                                                     \
    NUMERO(SetVarNonnox_effettiva, "B66")                                                     \
    NUMERO(SetVarNonnoy_effettiva, "B67")                                                     \
    NUMERO(SetVarNonnoz_effettiva, "B68")                                                     \
    NUMERO(SetVarNonnon_coefficente_impiego, "B69")                                           \
    NUMERO(SetVarNonnon_qta_esplosa, "B70")                                                   \
    NUMERO(SetVarNonnopc_sfrido, "B71")                                                       \
    NUMERO(SetVarPadrepc_sfrido, "B72")                                                       \
    NUMERO(SetVarFratellopc_sfrido, "B73")                                                    \
    NUMERO(SetVarComponentepc_sfrido, "B74")                                                  \
    TESTO(SetVarProgenitorec_famiglia, "B75")                                                 \
    TESTO(SetVarProgenitorec_modello, "B76")                                                  \
    NUMERO(SetVarPadrex_magazzino, "B77")                                                     \
    NUMERO(SetVarPadrey_magazzino, "B78")                                                     \
    NUMERO(SetVarPadrez_magazzino, "B79")                                                     \
    NUMERO(SetVarComponentex_magazzino, "B80")                                                \
    NUMERO(SetVarComponentey_magazzino, "B81")                                                \
    NUMERO(SetVarComponentez_magazzino, "B82")                                                \
    NUMERO(SetVarFratellox_magazzino, "B83")                                                  \
    NUMERO(SetVarFratelloy_magazzino, "B84")                                                  \
    NUMERO(SetVarFratelloz_magazzino, "B85")                                                  \
    NUMERO(SetVarNonnox_magazzino, "B86")                                                     \
    NUMERO(SetVarNonnoy_magazzino, "B87")                                                     \
    NUMERO(SetVarNonnoz_magazzino, "B88")                                                     \
    NUMERO(SetVarPadredim1_magazzino, "B89")                                                  \
    NUMERO(SetVarPadredim2_magazzino, "B90")                                                  \
    NUMERO(SetVarPadredim3_magazzino, "B91")                                                  \
    NUMERO(SetVarComponentedim1_magazzino, "B92")                                             \
    NUMERO(SetVarComponentedim2_magazzino, "B93")                                             \
    NUMERO(SetVarComponentedim3_magazzino, "B94")                                             \
    NUMERO(SetVarFratellodim1_magazzino, "B95")                                               \
    NUMERO(SetVarFratellodim2_magazzino, "B96")                                               \
    NUMERO(SetVarFratellodim3_magazzino, "B97")                                               \
    NUMERO(SetVarNonnodim1_magazzino, "B98")                                                  \
    NUMERO(SetVarNonnodim2_magazzino, "B99")                                                  \
    NUMERO(SetVarNonnodim3_magazzino, "B100")                                                 \
    NUMERO(SetVarNonnoEsiste, "B101")                                                         \
    NUMERO(SetVarSonoIlTopLevel, "B102")                                                      \
    /* Price-list formulas. */                                                                \
    TESTO(SetVarLisFamiglia, "B1")                                                            \
    TESTO(SetVarLisModello, "B2")                                                             \
    NUMERO(SetVarLisComponentex_effettiva, "B3")                                              \
    NUMERO(SetVarLisComponentey_effettiva, "B4")                                              \
    NUMERO(SetVarLisComponentez_effettiva, "B5")                                              \
    NUMERO(SetVarLisPrezzoArticoloNeutro, "B6")                                               \
    TESTO(SetVarLisAreaListino, "B7")                                                         \
    NUMERO(SetVarLisComponentex_originale, "B8")                                              \
    NUMERO(SetVarLisComponentey_originale, "B9")                                              \
    NUMERO(SetVarLisComponentez_originale, "B10")                                             \
    /* Price rounding formulas: the price before rounding. */                                 \
    NUMERO(SetVarForArrPrezzo, "B1")                                                          \
    /* Processing-time formulas. */                                                           \
    TESTO(SetVarForTempiFamiglia, "B1")                                                       \
    TESTO(SetVarForTempiModello, "B2")                                                        \
    NUMERO(SetVarForTempiComponentex_effettiva, "B3")                                         \
    NUMERO(SetVarForTempiComponentey_effettiva, "B4")                                         \
    NUMERO(SetVarForTempiComponentez_effettiva, "B5")                                         \
    NUMERO(SetVarForTempiQuantita, "B6")                                                      \
    TESTO(SetVarForTempiFamigliaRadice, "B7")                                                 \
    TESTO(SetVarForTempiModelloRadice, "B8")                                                  \
    NUMERO(SetVarForTempiDimFiamma, "B9")                                                     \
    NUMERO(SetVarForTempiDimControfiamma, "B10")                                              \
    NUMERO(SetVarForTempiDimSpessore, "B11")                                                  \
    /* Package-time formulas ("B1" to "B3" and "B7" to "B9" have no setter). */               \
    NUMERO(SetVarTempoCollox_interna_collo, "B4")                                             \
    NUMERO(SetVarTempoColloy_interna_collo, "B5")                                             \
    NUMERO(SetVarTempoColloz_interna_collo, "B6")                                             \
    TESTO(SetVarTempoColloModello, "B10")                                                     \
    NUMERO(SetVarTempoColloPesoNetto, "B11")                                                  \
    NUMERO(SetVarTempoColloPesoLordo, "B12")                                                  \
    NUMERO(SetVarTempoColloVolume, "B13")                                                     \
    NUMERO(SetVarTempoColloNumeroComponenti, "B14")                                           \
    /* Conversion-factor formulas. */                                                         \
    NUMERO(SetVarForFattoriConvx_effettiva, "B1")                                             \
    NUMERO(SetVarForFattoriConvy_effettiva, "B2")                                             \
    NUMERO(SetVarForFattoriConvz_effettiva, "B3")                                             \
    /* Dimension-ordering formulas. */                                                        \
    NUMERO(SetVarForOrdinamentoMisuren_dim1_effettiva, "B4")                                  \
    NUMERO(SetVarForOrdinamentoMisuren_dim2_effettiva, "B5")                                  \
    NUMERO(SetVarForOrdinamentoMisuren_dim3_effettiva, "B6")                                  \
    NUMERO(SetVarForOrdinamentoMisuren_dim1_terna, "B7")                                      \
    NUMERO(SetVarForOrdinamentoMisuren_dim2_terna, "B8")                                      \
    NUMERO(SetVarForOrdinamentoMisuren_dim3_terna, "B9")                                      \
    /* Coding-plan formulas: texts only. */                                                   \
    TESTO_NON_VUOTO(SetVarForPiaCodArticolo, "B1")                                            \
    TESTO_NON_VUOTO(SetVarForPiaCodDesArticolo, "B2")                                         \
    TESTO_NON_VUOTO(SetVarForPiaCodDesAggArticolo, "B3")                                      \
    TESTO_NON_VUOTO(SetVarForPiaCodDesAggGestArticolo, "B4")                                  \
    TESTO_NON_VUOTO(SetVarForPiaCodCatPref, "B5")                                             \
    TESTO_NON_VUOTO(SetVarForPiaCodDesCatPref, "B6")                                          \
    TESTO_NON_VUOTO(SetVarForPiaCodDesAbbrCatPref, "B7")                                      \
    TESTO_NON_VUOTO(SetVarForPiaCodValPref, "B8")                                             \
    TESTO_NON_VUOTO(SetVarForPiaCodDesValPref, "B9")                                          \
    TESTO_NON_VUOTO(SetVarForPiaCodDesAbbrValPref, "B10")                                     \
    TESTO_NON_VUOTO(SetVarForPiaCodCatPref1, "B11")                                           \
    TESTO_NON_VUOTO(SetVarForPiaCodDesCatPref1, "B12")                                        \
    TESTO_NON_VUOTO(SetVarForPiaCodDesAbbrCatPref1, "B13")                                    \
    TESTO_NON_VUOTO(SetVarForPiaCodValPref1, "B14")                                           \
    TESTO_NON_VUOTO(SetVarForPiaCodDesValPref1, "B15")                                        \
    TESTO_NON_VUOTO(SetVarForPiaCodDesAbbrValPref1, "B16")                                    \
    TESTO_NON_VUOTO(SetVarForPiaCodDim1, "B17")                                               \
    TESTO_NON_VUOTO(SetVarForPiaCodDim2, "B18")                                               \
    TESTO_NON_VUOTO(SetVarForPiaCodDim3, "B19")                                               \
    TESTO_NON_VUOTO(SetVarForPiaCodRadice, "B20")                                             \
    TESTO_NON_VUOTO(SetVarForPiaCodModello, "B21")                                            \
    TESTO_NON_VUOTO(SetVarForPiaCodSchedaTecConZeri, "B22")                                   \
    TESTO_NON_VUOTO(SetVarForPiaCodSchedaTecSenzaZeri, "B23")                                 \
    TESTO_NON_VUOTO(SetVarForPiaCodDesEstesaScheda, "B24")                                    \
    TESTO_NON_VUOTO(SetVarForPiaCodDesAggiuntivaScheda, "B25")                                \
    TESTO_NON_VUOTO(SetVarForPiaCodDesAbbrScheda, "B26")                                      \
    TESTO_NON_VUOTO(SetVarForPiaCodDescrModello, "B27")                                       \
    TESTO_NON_VUOTO(SetVarForPiaCodFamiglia, "B28")                                           \
    TESTO_NON_VUOTO(SetVarForPiaCodDesFamiglia, "B29")                                        \
    TESTO_NON_VUOTO(SetVarForPiaCodDesAbbrFamiglia, "B30")                                    \
    TESTO_NON_VUOTO(SetVarForPiaCodCommentoMisure, "B31")                                     \
    TESTO(SetVarForPiaCodSensoVenatura1F, "B32")                                              \
    TESTO(SetVarForPiaCodSensoVenatura2F, "B33")                                              \
    TESTO(SetVarForPiaCodSensoVenatura3F, "B34")                                              \
    TESTO(SetVarForPiaCodSensoVenatura1CF, "B35")                                             \
    TESTO(SetVarForPiaCodSensoVenatura2CF, "B36")                                             \
    TESTO(SetVarForPiaCodSensoVenatura3CF, "B37")                                             \
    TESTO(SetVarForPiaCodSensoVenatura1SP, "B38")                                             \
    TESTO(SetVarForPiaCodSensoVenatura2SP, "B39")                                             \
    TESTO(SetVarForPiaCodSensoVenatura3SP, "B40")                                             \
    TESTO_NON_VUOTO(SetVarForPiaCodDescrAbbrModello, "B41")                                   \
    TESTO_NON_VUOTO(SetVarForPiaCodStoredProc, "B42")
// clang-format on

// The names of a sheet's category values (C is a category code), with the prefix of the
// sheet they come from. The element's own sheet (TKLFormula::SetVarianti) uses the names
// of its first column, after the caller's prefix; the parent's sheet (SetVariantiPadre)
// and the root's (SetVariantiRadice) those of the other two.
//
//   value of C                            GEST_C        GEST_PADRE_C        GEST_RADICE_C
//   non-significant value of C            GEST_NS_C     GEST_PADRE_NS_C     GEST_RADICE_NS_C
//   further data 1..9 of the value        GEST_VDU_1_C  GEST_PADRE_VDU_1_C  GEST_RADICE_VDU_1_C
//   numeric value                         GEST_VN_C     GEST_PADRE_VN_C     GEST_RADICE_VN_C
//   preferred category: value, NS value   GEST_CATEG_PREF, GEST_CATEG_PREF_NS (and the _PADRE_, _RADICE_
//   twins) second preferred category             GEST_CATEG_PREF_1, GEST_CATEG_PREF_NS_1 the whole sheet as
//   text               GEST_SCHEDA   GEST_PADRE_SCHEDA   GEST_RADICE_SCHEDA
struct KLNomiVariantiFormula {
    const char* Valore;          // + category
    const char* ValoreNS;        // + category
    const char* ValoreUlteriore; // + digit 1..9 + "_" + category
    const char* ValoreNumerico;  // + category
    const char* CategPref;       // the value of the preferred category
    const char* CategPrefNS;     // its non-significant value
    const char* CategPref1;      // the value of the second preferred category
    const char* CategPrefNS1;    // its non-significant value
    const char* Scheda;          // the whole sheet: "V=<category><value>" per value
};

inline constexpr KLNomiVariantiFormula KLNomiVarianti{
    "GEST_",           "GEST_NS_",           "GEST_VDU_",         "GEST_VN_",
    "GEST_CATEG_PREF", "GEST_CATEG_PREF_NS", "GEST_CATEG_PREF_1", "GEST_CATEG_PREF_NS_1",
    "GEST_SCHEDA"};
inline constexpr KLNomiVariantiFormula KLNomiVariantiPadre{"GEST_PADRE_",
                                                           "GEST_PADRE_NS_",
                                                           "GEST_PADRE_VDU_",
                                                           "GEST_PADRE_VN_",
                                                           "GEST_PADRE_CATEG_PREF",
                                                           "GEST_PADRE_CATEG_PREF_NS",
                                                           "GEST_PADRE_CATEG_PREF_1",
                                                           "GEST_PADRE_CATEG_PREF_NS_1",
                                                           "GEST_PADRE_SCHEDA"};
inline constexpr KLNomiVariantiFormula KLNomiVariantiRadice{"GEST_RADICE_",
                                                            "GEST_RADICE_NS_",
                                                            "GEST_RADICE_VDU_",
                                                            "GEST_RADICE_VN_",
                                                            "GEST_RADICE_CATEG_PREF",
                                                            "GEST_RADICE_CATEG_PREF_NS",
                                                            "GEST_RADICE_CATEG_PREF_1",
                                                            "GEST_RADICE_CATEG_PREF_NS_1",
                                                            "GEST_RADICE_SCHEDA"};

// Descriptions of a category C and of its value (the element's own sheet and the coding
// plans); the value itself goes under KLNomiVarianti.Valore + C.
inline constexpr const char* KLNomeGestCategoria = "GEST_CAT_";              // + C: the code C
inline constexpr const char* KLNomeGestDsCategoria = "GEST_DS_CAT_";         // + C: its description
inline constexpr const char* KLNomeGestDsAbbrCategoria = "GEST_DSABBR_CAT_"; // + C: abbreviated
inline constexpr const char* KLNomeGestDsValore = "GEST_DS_";                // + C: the value's description
inline constexpr const char* KLNomeGestDsAbbrValore = "GEST_DSABBR_";        // + C: abbreviated

// The variable of every formula's result: created first, so always variable 0.
inline constexpr const char* KLNomeRisultatoFormula = "ret";
