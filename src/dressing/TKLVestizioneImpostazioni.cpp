#include "dressing/TKLVestizioneImpostazioni.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "dressing/Tw9comStoreVestizioneDA.h"

void TKLVestizioneImpostazioni::LoadData(const std::string& Pc_utente, const std::string& Pc_gruppo_utenti,
                                         const std::string& Pc_canale) {
    TW9comVestizioneImpostazioniDA da(FGestoreConnessioni->ConnessionePrimaria());
    da.LoadDati(Pc_utente, Pc_gruppo_utenti, Pc_canale);
    da.Query()->Open();
    if (!da.Query()->Eof())
        SetProperties(da.fg_sconsigliati->AsInteger(), da.fg_non_producibili->AsInteger(),
                      da.fg_fuori_produzione->AsInteger(), da.fg_a_catalogo->AsInteger());
    da.Query()->Close();
}

void TKLVestizioneImpostazioni::SetProperties(int32_t Pfg_sconsigliati, int32_t Pfg_non_producibili,
                                              int32_t Pfg_fuori_produzione, int32_t Pfg_a_catalogo) {
    fg_sconsigliati = Ffg_sconsigliati_old = Pfg_sconsigliati;
    fg_non_producibili = Ffg_non_producibili_old = Pfg_non_producibili;
    fg_fuori_produzione = Ffg_fuori_produzione_old = Pfg_fuori_produzione;
    fg_a_catalogo = Ffg_a_catalogo_old = Pfg_a_catalogo;
}
