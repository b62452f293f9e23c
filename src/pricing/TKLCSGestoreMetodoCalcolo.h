#pragma once
// The holders of a cost calculation: the calculation methods with their settings
// (TKLCSGestoreMetodoCalcolo), the costs of a work centre (TKLCSCentroLavoro) and the cost
// balance of an article (TKLCSSaldoCosto). The calculation itself is no operation of this
// library: only the settings and what each holder owns exist, with the least of the types they
// hold.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ObjectDictionary.h"

#include <cstdint>
#include <memory>
#include <string>

// Frees an owning list with Libera.
struct LiberaLista {
    void operator()(TKLObjectListW9* lista) const { lista->Libera(); }
};
template <class T> using ListaPosseduta = std::unique_ptr<T, LiberaLista>;

// The calculation methods of a cost run.
class TKLCSListaMetodoCalcolo : public TKLObjectListW9 {};
// The work centres of a cost run.
class TKLTRListaCentroLavoro : public TKLObjectListW9 {};
// The resources of a cost run.
class TKLTRListaRisorsa : public TKLObjectListW9 {};
// A cost rule of an article or an article grouping.
class TKLCCRegolaItem : public TObjectW9 {};

// The cost balance of one article and sheet in a warehouse.
class TKLCSSaldoCosto : public TObjectW9 {
public:
    int32_t Fc_ditta = 0;
    std::string Fc_magazzino;
    std::string Fc_articolo;
    std::string Fc_scheda_tecnica;
    int32_t Ffg_tipo = 0;
    rtl::TDateTime Fdt_calcolo = 0;
    int32_t Ffg_saldo_creato = 0;
    double Fn_costo_standard = 0;
    double Fn_costo_medio_saldo = 0;
    double Fn_costo_ultimo = 0;
    double Fn_costo_ciclo = 0;
    double Fn_totale_costo_standard = 0;
    double Fn_totale_costo_medio_saldo = 0;
    double Fn_totale_costo_ultimo = 0;
    double Fn_totale_costo_ciclo = 0;
    double Fn_prezzo_listino = 0;
    int32_t Fc_fornitore = 0;
    double Fn_costo_medio = 0;
    int32_t Ffg_costo_da_esterno = 0;
    std::string FMessaggio;
};

// The costs and efficiencies of a work centre.
class TKLCSCentroLavoro : public TObjectW9 {
public:
    TKLCSCentroLavoro();

    // Machine, set-up and labour costs: standard, current, user and average.
    double Fn_costo_macchina_standard = 0, Fn_costo_macchina_attuale = 0, Fn_costo_macchina_utente = 0,
           Fn_costo_macchina_medio = 0;
    double Fn_costo_attrezzaggio_standard = 0, Fn_costo_attrezzaggio_attuale = 0,
           Fn_costo_attrezzaggio_utente = 0, Fn_costo_attrezzaggio_medio = 0;
    double Fn_costo_manodopera_standard = 0, Fn_costo_manodopera_attuale = 0, Fn_costo_manodopera_utente = 0,
           Fn_costo_manodopera_medio = 0;
    // Standard and average efficiencies of labour and machine.
    double Fn_efficienza_manodopera_standard = 0, Fn_efficienza_manodopera_media = 0;
    double Fn_efficienza_macchina_standard = 0, Fn_efficienza_macchina_media = 0;

    TKLObjectListW9& ListaCentroLavoroData() { return *FListaCentroLavoroData; }
    TKLObjectListW9& ListaBudgetPrev() { return *FListaBudgetPrev; }

private:
    ListaPosseduta<TKLObjectListW9> FListaCentroLavoroData;
    ListaPosseduta<TKLObjectListW9> FListaBudgetPrev;
};

class TKLCSGestoreMetodoCalcolo : public TObjectW9MTest {
public:
    explicit TKLCSGestoreMetodoCalcolo(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLCSGestoreMetodoCalcolo() override;
    TKLCSGestoreMetodoCalcolo(const TKLCSGestoreMetodoCalcolo&) = delete;
    TKLCSGestoreMetodoCalcolo& operator=(const TKLCSGestoreMetodoCalcolo&) = delete;

    int32_t c_ditta = 0;
    // Descriptions of the material costs and of the cycle costs.
    std::string ds_costo_standard_materiale, ds_costo_medio_1_materiale, ds_costo_medio_2_materiale,
        ds_costo_ultimo_materiale;
    std::string ds_costo_standard_ciclo, ds_costo_attuale_ciclo, ds_costo_medio_ciclo, ds_costo_utente_ciclo;
    // Kinds of efficiency, material cost and cycle cost.
    int32_t fg_tipo_efficienza = 0, fg_tipo_costo_materiale = 0, fg_tipo_costo_ciclo = 0;
    rtl::TDateTime dt_inizio_esercizio = 0;
    // Costs from stock movements and balances.
    int32_t fg_costo_da_movimenti = 0, fg_costo_da_saldi = 0, fg_aggiorna_saldi = 0, fg_crea_saldi = 0;

    TKLCSListaMetodoCalcolo& ListaMetodoCalcolo() { return *FListaMetodoCalcolo; }
    rtl::ObjectDictionary<std::string, TKLCSSaldoCosto>& ListaSaldoCosto() { return FListaSaldoCosto; }
    TKLTRListaCentroLavoro& ListaCentroLavoro() { return *FListaCentroLavoro; }
    TKLTRListaRisorsa& ListaRisorse() { return *FListaRisorse; }
    rtl::ObjectDictionary<std::string, TKLCCRegolaItem>& ListaRegoleArticolo() {
        return FListaRegoleArticolo;
    }
    rtl::ObjectDictionary<std::string, TKLCCRegolaItem>& ListaRegoleRaggr() { return FListaRegoleRaggr; }
    // The bill-of-materials rule manager of the run: a class of the bill-of-materials layer,
    // which pricing does not see, so it is held (owned) through its base; null until a run makes one.
    std::unique_ptr<TObjectW9MTest> FGestoreRegoleDistinta;

private:
    ListaPosseduta<TKLCSListaMetodoCalcolo> FListaMetodoCalcolo;
    rtl::ObjectDictionary<std::string, TKLCSSaldoCosto> FListaSaldoCosto;
    ListaPosseduta<TKLTRListaCentroLavoro> FListaCentroLavoro;
    ListaPosseduta<TKLTRListaRisorsa> FListaRisorse;
    rtl::ObjectDictionary<std::string, TKLCCRegolaItem> FListaRegoleArticolo;
    rtl::ObjectDictionary<std::string, TKLCCRegolaItem> FListaRegoleRaggr;
};
