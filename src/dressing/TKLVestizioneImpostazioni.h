#pragma once
// The display filters of a dressing: variant states to hide (0 hides nothing) and the
// catalogue filter (1 catalogue values only, 0 values outside the catalogue only, 2 all).
#include "core/TObjectW9.h"

#include <cstdint>
#include <string>

class TKLVestizioneImpostazioni : public TObjectW9MTest {
public:
    explicit TKLVestizioneImpostazioni(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectW9MTest(PGestoreConnessioni) {}

    // Applies the setting of highest priority for the user, the user group (or a group the
    // user is enabled for) and the channel, "*" matching any; none leaves the filters as they are.
    void LoadData(const std::string& Pc_utente, const std::string& Pc_gruppo_utenti,
                  const std::string& Pc_canale);
    // Sets the four filters and the copies of the last whole setting.
    void SetProperties(int32_t Pfg_sconsigliati, int32_t Pfg_non_producibili, int32_t Pfg_fuori_produzione,
                       int32_t Pfg_a_catalogo);

    int32_t fg_sconsigliati = 0;
    int32_t fg_non_producibili = 0;
    int32_t fg_fuori_produzione = 0;
    int32_t fg_a_catalogo = 2;

    int32_t fg_sconsigliati_old() const { return Ffg_sconsigliati_old; }
    int32_t fg_non_producibili_old() const { return Ffg_non_producibili_old; }
    int32_t fg_fuori_produzione_old() const { return Ffg_fuori_produzione_old; }
    int32_t fg_a_catalogo_old() const { return Ffg_a_catalogo_old; }

private:
    int32_t Ffg_sconsigliati_old = 0;
    int32_t Ffg_non_producibili_old = 0;
    int32_t Ffg_fuori_produzione_old = 0;
    int32_t Ffg_a_catalogo_old = 2;
};
