#include "automation/TW9comAllestimento.h"

#include "automation/TW9comElemento.h"
#include "automation/TW9comGestoreBase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TKLGestoreTraduzioni.h"
#include "core/TdmBuffers.h"
#include "dressing/TKLVSTGestoreVestizioni.h"
#include "dressing/TKLVestizioneImpostazioni.h"
#include "dressing/TVskElementoVariabili.h"
#include "dressing/TW9comVestizione.h"
#include "platform/rtl/Clock.h"

TW9comAllestimento::TW9comAllestimento(TW9comGestoreBase* PGestore)
    : TObjectW9MTest(PGestore->GestoreConnessioni()), FGestore(PGestore), Fdt_listino(rtl::Now()) {
    const TKLVestizioneImpostazioni& impostazioni = FGestore->VestizioneImpostazioni();
    Ffg_a_catalogo = impostazioni.fg_a_catalogo;
    Ffg_sconsigliati = impostazioni.fg_sconsigliati;
    Ffg_fuori_produzione = impostazioni.fg_fuori_produzione;
    Ffg_non_producibili = impostazioni.fg_non_producibili;
}

TW9comAllestimento::~TW9comAllestimento() = default;

void TW9comAllestimento::CreaOggettoVestizione() {
    if (FOBJVestizione) return;
    std::shared_ptr<const void> cache = FGestore->HoldCaches();
    FOBJVestizione =
        std::make_unique<TW9comVestizione>(FGestoreConnessioni, &FGestore->GestoreVestizione(), 0, "", 0,
                                           FGestore->c_canale(), Fc_listino, Fdt_listino);
    FCacheVestizione = std::move(cache);
}

TW9comVestizione& TW9comAllestimento::Vestizione() {
    CreaOggettoVestizione();
    return *FOBJVestizione;
}

void TW9comAllestimento::Setc_listino(const std::string& v) {
    Fc_listino = v;
    if (FOBJVestizione) FOBJVestizione->SetListino(v);
}

void TW9comAllestimento::Setdt_listino(rtl::TDateTime v) {
    Fdt_listino = v;
    if (FOBJVestizione) FOBJVestizione->Setdt_listino(v);
}

void TW9comAllestimento::LeggiVestizione() {
    FGestore->Registrando(ClassName, "LeggiVestizione", [&] {
        CreaOggettoVestizione();
        FOBJVestizione->Setfg_solo_a_catalogo(Ffg_a_catalogo);
        FOBJVestizione->Setfg_sconsigliati(Ffg_sconsigliati);
        FOBJVestizione->Setfg_fuori_produzione(Ffg_fuori_produzione);
        FOBJVestizione->Setfg_non_producibili(Ffg_non_producibili);
        TKLGestoreTraduzioni* traduzioni = FGestore->GestoreTraduzioni();
        FOBJVestizione->SetGestoreTraduzioni(
            traduzioni != nullptr && traduzioni->c_lingua() != "*" ? traduzioni : nullptr);
        const int ditta = FGestoreConnessioni->dmBuffers()->GetDittaDaMarchio(Fc_marchio, false);
        FOBJVestizione->SetVestizione("*", "*", Fc_griglia_varianti, Fc_famiglia, Fc_modello,
                                      Ffg_allestimento, false, Ffg_operazione == 0 ? opInserisci : opModifica,
                                      nullptr, Fvariabili.get(), 0, ditta, false);
    });
}

void TW9comAllestimento::SetGriglia(const std::string& Pc_griglia_varianti) {
    FGestore->Registrando(ClassName, "SetGriglia", [&] {
        CreaOggettoVestizione();
        // The kind first: an unknown grid leaves grid and kind as they were.
        const int costruzione = FGestoreConnessioni->dmBuffers()->GetCostruzioneGriglia(Pc_griglia_varianti);
        Fc_griglia_varianti = Pc_griglia_varianti;
        Ffg_costruzione_griglia = costruzione;
    });
}

TVskElementoVariabili& TW9comAllestimento::variabili() {
    if (!Fvariabili) Fvariabili = TW9comElemento::NuoveVariabili(FGestore->GestoreVestizione());
    return *Fvariabili;
}

void TW9comAllestimento::SetVariabile(const std::string& Pc_variabile, const std::string& Pn_valore) {
    TW9comElemento::ImpostaVariabile(FGestore->GestoreVestizione(), Fvariabili, Pc_variabile, Pn_valore);
}
