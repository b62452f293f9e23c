#pragma once
// The per-purpose article views: the lookups of TKLArticoliBase over a narrower reader pair
// that gives the base columns and the columns one purpose needs: planning (MRP),
// available-to-promise (ATP), explosion of the bill of materials (Esp), warehouse movements
// (Mag), order entry (Ord), packages (Col). Each copies the base columns with the base's rules
// and its further columns into Dati(), named as the columns.
#include "catalogue/TKLArticoli.h"
#include "catalogue/TKLDatiArticolo.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TdtmStoreProcedure.h"

#include <memory>
#include <string>

// A view bound to the reader pair LettoreArticolo / LettoreMagazzino of the holder.
template <class TDati, auto LettoreArticolo, auto LettoreMagazzino>
class TKLArticoliPerScopo : public TKLArticoliBase {
public:
    explicit TKLArticoliPerScopo(TKLGestoreConnessioni* PGestoreConnessioni)
        : TKLArticoliBase(PGestoreConnessioni) {}

    bool CercaArticolo() override { return TKLArticoliBase::CercaArticolo(); }
    bool CercaArticoloInMagazzino(const std::string& Magazzino) override {
        return TKLArticoliBase::CercaArticoloInMagazzino(Magazzino);
    }
    // The further columns of the last copy.
    const TDati& Dati() const { return FDati; }

protected:
    void LeggiArticolo() override { Articolo_().LoadDati(FArticolo, FScheda); }
    void LeggiArticoloMagazzino(const std::string& Magazzino) override {
        Magazzino_().LoadDati(FArticolo, FScheda, Magazzino);
    }
    bool ArticoloTrovato() override { return Trovato(Articolo_().Query()); }
    bool ArticoloMagazzinoTrovato() override { return Trovato(Magazzino_().Query()); }
    void CopiaDatiArticolo() override {
        FDati.ReadFrom(Articolo_());
        CopiaCampiBase(Articolo_());
    }
    void CopiaDatiArticoloMagazzino() override {
        FDati.ReadFrom(Magazzino_());
        CopiaCampiBase(Magazzino_());
    }

    TDati FDati;

private:
    auto& Articolo_() const { return *(FGestoreConnessioni->dtmStoreProcedure()->*LettoreArticolo); }
    auto& Magazzino_() const { return *(FGestoreConnessioni->dtmStoreProcedure()->*LettoreMagazzino); }
    static bool Trovato(const TStoredProcW9* q) { return q != nullptr && q->Active() && !q->Eof(); }
};

#define KL_VISTA_SCOPO(Classe, Dati, Articolo, Magazzino)                                                    \
    TKLArticoliPerScopo<Dati, &TdtmStoreProcedure::Articolo, &TdtmStoreProcedure::Magazzino>

class TKLArticoliATP : public KL_VISTA_SCOPO(TKLArticoliATP, KLDatiArticoliATP, stpLeggiDatiArticoliATP,
                                             stpLeggiDatiMagArtATP) {
public:
    static constexpr const char* ClassName = "TKLArticoliATP";
    using TKLArticoliPerScopo::TKLArticoliPerScopo;
    const char* NomeClasse() const override { return ClassName; }
};

class TKLArticoliMRP : public KL_VISTA_SCOPO(TKLArticoliMRP, KLDatiArticoliMRP, stpLeggiDatiArticoliMRP,
                                             stpLeggiDatiMagArtMRP) {
public:
    static constexpr const char* ClassName = "TKLArticoliMRP";
    using TKLArticoliPerScopo::TKLArticoliPerScopo;
    const char* NomeClasse() const override { return ClassName; }
};

class TKLArticoliEsp : public KL_VISTA_SCOPO(TKLArticoliEsp, KLDatiArticoliEsp, stpLeggiDatiArticoliEsp,
                                             stpLeggiDatiMagArtEsp) {
public:
    static constexpr const char* ClassName = "TKLArticoliEsp";
    using TKLArticoliPerScopo::TKLArticoliPerScopo;
    const char* NomeClasse() const override { return ClassName; }
    const std::string& c_sigla_dim1() const { return FDati.SDim1Gs; }
    const std::string& c_sigla_dim2() const { return FDati.SDim2Gs; }
    const std::string& c_sigla_dim3() const { return FDati.SDim3Gs; }
    // The root of the managed data: its own column when neither empty nor "*", else the
    // general root.
    const std::string& radice_gestionale() const {
        return FDati.radice_gestionale.empty() || FDati.radice_gestionale == "*" ? FDati.radice
                                                                                 : FDati.radice_gestionale;
    }
};

class TKLArticoliMag : public KL_VISTA_SCOPO(TKLArticoliMag, KLDatiArticoliMag, stpLeggiDatiArticoliMag,
                                             stpLeggiDatiMagArtMag) {
public:
    static constexpr const char* ClassName = "TKLArticoliMag";
    using TKLArticoliPerScopo::TKLArticoliPerScopo;
    const char* NomeClasse() const override { return ClassName; }
};

class TKLArticoliOrd : public KL_VISTA_SCOPO(TKLArticoliOrd, KLDatiArticoliOrd, stpLeggiDatiArticoliOrd,
                                             stpLeggiDatiMagArtOrd) {
public:
    static constexpr const char* ClassName = "TKLArticoliOrd";
    using TKLArticoliPerScopo::TKLArticoliPerScopo;
    const char* NomeClasse() const override { return ClassName; }
    const std::string& c_sigla_dim1() const { return FDati.SDim1Gs; }
    const std::string& c_sigla_dim2() const { return FDati.SDim2Gs; }
    const std::string& c_sigla_dim3() const { return FDati.SDim3Gs; }
};

class TKLArticoliCol : public KL_VISTA_SCOPO(TKLArticoliCol, KLDatiArticoliCol, stpLeggiDatiArticoliCol,
                                             stpLeggiDatiMagArtCol) {
public:
    static constexpr const char* ClassName = "TKLArticoliCol";
    using TKLArticoliPerScopo::TKLArticoliPerScopo;
    const char* NomeClasse() const override { return ClassName; }
};

#undef KL_VISTA_SCOPO
