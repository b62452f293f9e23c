/*
 * Holds the settings of a maintenance run as plain values on top of the inherited price
 * computation. A caller builds the object with an inherited constructor, sets what it needs in
 * whatever order and reads the same values back; no setter checks its value, touches another field
 * or starts work. Text settings start empty, numbers at 0 and flags at false, so a setting left
 * alone looks the same as one set to that value.
 */
#pragma once
// The settings of a price-list maintenance run (release, copy, new family or model) over the
// price-list engine. The run itself is no operation of this library: only the settings and what
// the object owns exist.
#include "core/TQueryW9.h"
#include "core/tstringlistW9.h"
#include "pricing/TKLPrezzoListinoCST.h"

#include <cstdint>
#include <memory>
#include <string>

class TKLGesListiniCST : public TKLPrezzoListinoCST {
public:
    // A static constant is not virtual: a base class method that uses ClassName gets the name
    // visible in its own class, not this one.
    static constexpr const char* ClassName = "TKLGesListiniCST";

    using TKLPrezzoListinoCST::TKLPrezzoListinoCST;
    // Being an override, it also runs when the object is deleted through a base pointer, so the
    // owned query and list are released then too.
    ~TKLGesListiniCST() override;

    // ---- settings; each setter stores the value unchanged
    const std::string& NuovoListino() const { return FNuovoListino; }
    void SetNuovoListino(const std::string& Value) { FNuovoListino = Value; }
    const std::string& ArticoloNuovo() const { return FArticoloNuovo; }
    void SetArticoloNuovo(const std::string& Value) { FArticoloNuovo = Value; }
    const std::string& Famiglia() const { return FFamiglia; }
    void SetFamiglia(const std::string& Value) { FFamiglia = Value; }
    // FamigliaNuova and NuovaFamiglia are separate settings with separate fields; setting one
    // leaves the other as it was.
    const std::string& FamigliaNuova() const { return FFamigliaNuova; }
    void SetFamigliaNuova(const std::string& Value) { FFamigliaNuova = Value; }
    const std::string& NuovoModello() const { return FNuovoModello; }
    void SetNuovoModello(const std::string& Value) { FNuovoModello = Value; }
    const std::string& NuovaFamiglia() const { return FNuovaFamiglia; }
    void SetNuovaFamiglia(const std::string& Value) { FNuovaFamiglia = Value; }
    const std::string& Categoria() const { return FCategoria; }
    void SetCategoria(const std::string& Value) { FCategoria = Value; }
    const std::string& Valore() const { return FValore; }
    void SetValore(const std::string& Value) { FValore = Value; }
    const std::string& GrigliaVariante() const { return FGrigliaVariante; }
    void SetGrigliaVariante(const std::string& Value) { FGrigliaVariante = Value; }
    const std::string& GruppoCategoria() const { return FGruppoCategoria; }
    void SetGruppoCategoria(const std::string& Value) { FGruppoCategoria = Value; }
    const std::string& GruppoAppartenenza() const { return FGruppoAppartenenza; }
    void SetGruppoAppartenenza(const std::string& Value) { FGruppoAppartenenza = Value; }
    double Quota() const { return FQuota; }
    void SetQuota(double Value) { FQuota = Value; }
    int32_t TipoModifica() const { return FTipoModifica; }
    // The whole int32_t range is accepted, so code that branches on this value needs a case for
    // numbers it does not know.
    void SetTipoModifica(int32_t Value) { FTipoModifica = Value; }
    const std::string& TipoRilascio() const { return FTipoRilascio; }
    void SetTipoRilascio(const std::string& Value) { FTipoRilascio = Value; }
    // The date is kept as text and is not parsed here, so its format is a matter between the code
    // that sets it and the code that reads it.
    const std::string& DataRilascio() const { return FDataRilascio; }
    void SetDataRilascio(const std::string& Value) { FDataRilascio = Value; }
    bool ImmissioneFuoriLinea() const { return FImmissioneFuoriLinea; }
    void SetImmissioneFuoriLinea(bool Value) { FImmissioneFuoriLinea = Value; }
    bool CopiaDP() const { return FCopiaDP; }
    void SetCopiaDP(bool Value) { FCopiaDP = Value; }
    bool CopiaDPValSig() const { return FCopiaDPValSig; }
    void SetCopiaDPValSig(bool Value) { FCopiaDPValSig = Value; }
    bool CopiaDPVariantiListino() const { return FCopiaDPVariantiListino; }
    void SetCopiaDPVariantiListino(bool Value) { FCopiaDPVariantiListino = Value; }
    bool IncrementaDPPercentuali() const { return FIncrementaDPPercentuali; }
    void SetIncrementaDPPercentuali(bool Value) { FIncrementaDPPercentuali = Value; }
    bool EsclusiVariantiDtScadute() const { return FEsclusiVariantiDtScadute; }
    void SetEsclusiVariantiDtScadute(bool Value) { FEsclusiVariantiDtScadute = Value; }
    bool IncludiCategoriePerListino() const { return FIncludiCategoriePerListino; }
    // This flag and EscludiCategoriePerListino are independent: setting one does not clear the
    // other, so both can be true or both false.
    void SetIncludiCategoriePerListino(bool Value) { FIncludiCategoriePerListino = Value; }
    bool EscludiCategoriePerListino() const { return FEscludiCategoriePerListino; }
    void SetEscludiCategoriePerListino(bool Value) { FEscludiCategoriePerListino = Value; }

private:
    std::string FNuovoListino;
    std::string FArticoloNuovo;
    std::string FFamiglia;
    std::string FFamigliaNuova;
    std::string FNuovoModello;
    std::string FNuovaFamiglia;
    std::string FCategoria;
    std::string FValore;
    std::string FGrigliaVariante;
    std::string FGruppoCategoria;
    std::string FGruppoAppartenenza;
    // The initialisers here and below matter because the inherited constructors know nothing of
    // these members; without them the numbers and flags would start with indeterminate values.
    double FQuota = 0;
    int32_t FTipoModifica = 0;
    std::string FTipoRilascio;
    std::string FDataRilascio;
    bool FImmissioneFuoriLinea = false;
    bool FCopiaDP = false;
    bool FCopiaDPValSig = false;
    bool FCopiaDPVariantiListino = false;
    bool FIncrementaDPPercentuali = false;
    bool FEsclusiVariantiDtScadute = false;
    bool FIncludiCategoriePerListino = false;
    bool FEscludiCategoriePerListino = false;
    // The transfer query and the releases already transferred: null until a run uses them.
    std::unique_ptr<TQueryW9> FqryTravaso;
    // The unique_ptr members make the class non-copyable. Members are destroyed in reverse order
    // of declaration, so the list goes first, then the query, and both before the base part of the
    // object.
    std::unique_ptr<tstringlistW9> FListaRilasciTravasati;
};
