#pragma once
// The price wrappers: Tvkprezzi over a price object (ivkprezzi: an element's, or the root object's
// own), Tvklistagruppo over the price groups of its price-list search (ivklistagruppo),
// Tvkgruppoprezzo over one group (ivkgruppoprezzo), Tvklistavariante over a group's values
// (ivklistavariante) and Tvkvariante over one value (ivkvariante).
//
// A price wrapper watches its price object: an element's Reset gives the element a new one, and
// the hub's Reset, ResetOrdine or the release of the root object frees the element with it; a
// wrapper kept after that reports the object as freed. Every search builds its groups anew, so a
// group (and its values) taken before a new price reports itself freed too.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TKLGruppoListinoCombinato;
class TKLGruppoVestizioneListinoCombinato;
class TKLPrezzoListinoCST;
class TW9comPrezzi;

class Tvkprezzi : public com::AutomationObject<Tvkprezzi, ivkprezzi> {
public:
    explicit Tvkprezzi(automation::Target<TW9comPrezzi> PPrezzi);

    static const com::HandlerTable<Tvkprezzi>& Handlers();

private:
    std::shared_ptr<TW9comPrezzi> Prezzi() const { return FOBJcomPrezzi.Lock(); }
    // The price-list search of the price object, for one call.
    template <class Azione> auto SulListino(Azione azione) const;
    com::ComPtr<ivklistagruppo> ListaGruppi() const;

    automation::Target<TW9comPrezzi> FOBJcomPrezzi;
};

class Tvklistagruppo : public com::AutomationObject<Tvklistagruppo, ivklistagruppo> {
public:
    explicit Tvklistagruppo(automation::Target<TKLPrezzoListinoCST> PListino);

    static const com::HandlerTable<Tvklistagruppo>& Handlers();

private:
    // The group at a 0-based position in a new wrapper; an index error outside the list.
    com::ComPtr<ivkgruppoprezzo> ItemAt(std::int32_t Pn_idx) const;

    automation::Target<TKLPrezzoListinoCST> FListino;
};

class Tvkgruppoprezzo : public com::AutomationObject<Tvkgruppoprezzo, ivkgruppoprezzo> {
public:
    Tvkgruppoprezzo(automation::Target<const TKLGruppoListinoCombinato> PGruppo,
                    automation::Target<TKLPrezzoListinoCST> PListino);

    static const com::HandlerTable<Tvkgruppoprezzo>& Handlers();

private:
    std::shared_ptr<const TKLGruppoListinoCombinato> Gruppo() const { return FGruppo.Lock(); }
    // The group's price (PSovrapprezzo false) or surcharge with the list's coefficient and, for
    // the mode that asks for it, its rounding formula.
    double Valore(bool PSovrapprezzo) const;

    automation::Target<const TKLGruppoListinoCombinato> FGruppo;
    automation::Target<TKLPrezzoListinoCST> FListino;
};

class Tvklistavariante : public com::AutomationObject<Tvklistavariante, ivklistavariante> {
public:
    explicit Tvklistavariante(automation::Target<const TKLGruppoListinoCombinato> PGruppo);

    static const com::HandlerTable<Tvklistavariante>& Handlers();

private:
    // The value at a 0-based position in a new wrapper; an index error outside the list.
    com::ComPtr<ivkvariante> ItemAt(std::int32_t Pn_idx) const;

    automation::Target<const TKLGruppoListinoCombinato> FGruppo;
};

class Tvkvariante : public com::AutomationObject<Tvkvariante, ivkvariante> {
public:
    explicit Tvkvariante(automation::Target<const TKLGruppoVestizioneListinoCombinato> PDeltaPunti);

    static const com::HandlerTable<Tvkvariante>& Handlers();

private:
    std::shared_ptr<const TKLGruppoVestizioneListinoCombinato> Variante() const { return FDeltaPunti.Lock(); }

    automation::Target<const TKLGruppoVestizioneListinoCombinato> FDeltaPunti;
};
