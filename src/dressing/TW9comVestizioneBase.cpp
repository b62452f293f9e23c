#include "dressing/TW9comVestizioneBase.h"

#include "core/TKLGestoreConnessioni.h"
#include "dressing/TKLCanale.h"
#include "dressing/TKLFascePrezzo.h"
#include "dressing/TKLVSTGestoreVestizioni.h"
#include "dressing/TKLVestizioneImpostazioni.h"
#include "dressing/TVskElementoVariabili.h"
#include "dressing/TW9comCategoria.h"

TW9comVestizioneBase::TW9comVestizioneBase(TKLGestoreConnessioni* PGestoreConnessioni,
                                           TKLVSTGestoreVestizioni* PGestoreVestizioni)
    : TObjectW9MTest(PGestoreConnessioni), FGestoreVestizioni(PGestoreVestizioni),
      FListaCategorie(std::make_unique<TW9comListaCategorie>(PGestoreConnessioni)),
      FAllestimentoTestata(std::make_unique<TW9comListaCategoriaAllestimento>()),
      FVestizioneImpostazioni(std::make_unique<TKLVestizioneImpostazioni>(PGestoreConnessioni)) {
    FListaGruppiVestizione.SetSorted(true);
    FListaGruppiVestizione.SetDuplicates(rtl::StringList::Duplicates::Ignore);
}

TW9comVestizioneBase::~TW9comVestizioneBase() = default;

std::string TW9comVestizioneBase::GetValoreDaCategoriaRigaOrdine(const std::string& /*Pc_categoria*/) {
    return {};
}

TKLCanaleVestizione& TW9comVestizioneBase::CanaleVestizione() {
    if (!FCanaleVestizione) {
        auto canale = std::make_unique<TKLCanaleVestizione>(FGestoreConnessioni, this, Fc_canale);
        canale->CaricaImpostazioniVestizione();
        FCanaleVestizione = std::move(canale);
    }
    return *FCanaleVestizione;
}

TKLFascePrezzo& TW9comVestizioneBase::FascePrezzo() {
    if (!FOBJFascePrezzo) {
        auto fasce =
            std::make_unique<TKLFascePrezzo>(FGestoreConnessioni, FGestoreVestizioni->GestoreRegoleValori());
        fasce->CaricaFascePrezzo(Fc_listino, Fc_griglia_varianti, FPerAllestimento, Fdt_oggi, Fdt_listino,
                                 Fc_articolo_alias, Fc_articolo, Fc_modello, Fc_famiglia);
        FOBJFascePrezzo = std::move(fasce);
    }
    return *FOBJFascePrezzo;
}

void TW9comVestizioneBase::LiberaFascePrezzo() {
    FOBJFascePrezzo.reset();
}

bool TW9comVestizioneBase::AggiornaDimensioni(double Pn_dim_x, double Pn_dim_y, double Pn_dim_z) {
    if (Pn_dim_x == Fn_dim_x && Pn_dim_y == Fn_dim_y && Pn_dim_z == Fn_dim_z) return false;
    Fn_dim_x = Pn_dim_x;
    Fn_dim_y = Pn_dim_y;
    Fn_dim_z = Pn_dim_z;
    for (int i = 0; i < FListaCategorie->Count(); ++i)
        FListaCategorie->GetCategoria(i)->RicalcolaFasciaPrezzo();
    return true;
}
