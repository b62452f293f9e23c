#include "dressing/TKLIncEscCategoria.h"

#include "dressing/TKLIncEscVariante.h"
#include "dressing/TW9comGestoreRegoleRiga.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t CaratteriPerCodice = 10;

// The byte length of the first `caratteri` UTF-8 characters of text (all of it when shorter).
std::size_t LunghezzaCaratteri(std::string_view testo, std::size_t caratteri) {
    std::size_t i = 0;
    for (; i < testo.size() && caratteri > 0; --caratteri) {
        ++i;
        while (i < testo.size() && (static_cast<unsigned char>(testo[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}
} // namespace

TKLIncEscCategoria::TKLIncEscCategoria(TKLGestoreConnessioni* PGestoreConnessioni,
                                       TW9comGestoreRegoleRiga* PGestoreRegoleRiga, int32_t Pn_regola,
                                       int32_t Pn_tipo, const DressingRuleRecord& PRiga)
    : TObjectW9MTest(PGestoreConnessioni), FGestoreRegoleRiga(PGestoreRegoleRiga), Fn_regola(Pn_regola),
      Fn_tipo(Pn_tipo), FRiga(PRiga),
      FQualsiasiValoreSecondario(std::all_of(PRiga.c_valori.begin(), PRiga.c_valori.end(), IsAnyCode)) {
    // The value list: consecutive slots of 10 characters, each without its trailing blanks
    // (a blank slot holds no code).
    std::string_view resto(FRiga.elenco_valori);
    while (!resto.empty()) {
        const std::size_t lunghezza = LunghezzaCaratteri(resto, CaratteriPerCodice);
        std::string codice = rtl::TrimRight(resto.substr(0, lunghezza));
        resto.remove_prefix(lunghezza);
        if (codice.empty()) continue;
        if (!FElencovalori.insert(codice).second)
            throw rtl::EListError("Duplicates not allowed: value '" + codice +
                                  "' twice in the value list of rule row " + std::to_string(FRiga.n_id));
    }
}

TKLIncEscCategoria::~TKLIncEscCategoria() = default;

const TKLIncEscElencoVarianti* TKLIncEscCategoria::Condizioni() const {
    if (!FCondizioniLette) {
        if (FGestoreRegoleRiga != nullptr) {
            FCondizioni = FGestoreRegoleRiga->GetCondizioniRegola(FRiga.n_id, FRiga.n_vars);
        } else if (FRiga.n_vars <= 0) {
            FCondizioni = std::make_shared<const TKLIncEscElencoVarianti>();
        }
        FCondizioniLette = true;
    }
    return FCondizioni.get();
}

bool TKLIncEscCategoria::ValoriSecondari(const TKLValoriSecondari& Valori) const {
    if (!IsAnyCode(FRiga.c_valore)) return false;
    if (FQualsiasiValoreSecondario) return true;
    for (std::size_t i = 0; i < Valori.size(); ++i)
        if (!IsAnyCode(FRiga.c_valori[i]) && !IsSameCode(FRiga.c_valori[i], Valori[i])) return false;
    return true;
}

bool TKLIncEscCategoria::SuCategoria(const std::string& Categoria, const std::string& Gruppo) const {
    return IsSameCode(FRiga.c_categoria, Categoria) ||
           (IsAnyCode(FRiga.c_categoria) && IsSameCode(FRiga.c_gruppo_categoria, Gruppo));
}

bool TKLIncEscCategoria::RegolaRiguardaValore(const std::string& Categoria, const std::string& Valore,
                                              const std::string& ValoreNonS, const std::string& Gruppo,
                                              const TKLValoriSecondari& Valori) const {
    const bool bersaglio = (IsSameCode(FRiga.c_categoria, Categoria) || IsAnyCode(FRiga.c_categoria)) &&
                           IsSameCode(FRiga.c_gruppo_categoria, Gruppo) &&
                           (IsSameCode(FRiga.c_valore, Valore) || IsSameCode(FRiga.c_valore, ValoreNonS) ||
                            ValoriSecondari(Valori));
    if (bersaglio) {
        if (FElencovalori.empty()) return FRiga.fg_elenco_valori_incluso == 1;
        const bool elencato = FElencovalori.count(Valore) != 0 ||
                              (ValoreNonS != Valore && FElencovalori.count(ValoreNonS) != 0);
        return elencato ? FRiga.fg_elenco_valori_incluso == 1 : FRiga.fg_elenco_valori_incluso == 0;
    }
    return FRiga.fg_elenco_valori_incluso == 0 && SuCategoria(Categoria, Gruppo);
}

bool TKLIncEscCategoria::RegolaGVARiguardaValore(const std::string& Categoria, const std::string& Valore,
                                                 const std::string& Gruppo,
                                                 const TKLValoriSecondari& Valori) const {
    const bool bersaglio = (IsSameCode(FRiga.c_categoria, Categoria) || IsAnyCode(FRiga.c_categoria)) &&
                           IsSameCode(FRiga.c_gruppo_categoria, Gruppo) &&
                           (IsSameCode(FRiga.c_valore, Valore) || ValoriSecondari(Valori));
    if (bersaglio) {
        if (FElencovalori.empty()) return FRiga.fg_elenco_valori_incluso == 1;
        return FElencovalori.count(Valore) != 0 ? FRiga.fg_elenco_valori_incluso == 1
                                                : FRiga.fg_elenco_valori_incluso == 0;
    }
    return FRiga.fg_elenco_valori_incluso == 0 && SuCategoria(Categoria, Gruppo);
}
