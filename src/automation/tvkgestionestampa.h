#pragma once
// The wrappers of the print descriptions: tvkgestionestampa over the hub's print manager
// (ivkgestionestampa, handed out by GestioneStampa of the root object) and tvkvariantedastampare
// over one answer (ivkvariantedastampare). The manager lives as long as the hub; an answer until
// the hub's Reset empties the manager, after which its wrapper reports it freed.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TKLGestioneStampa;
class TKLVarianteDaStampare;

class tvkgestionestampa : public com::AutomationObject<tvkgestionestampa, ivkgestionestampa> {
public:
    explicit tvkgestionestampa(automation::Target<TKLGestioneStampa> PGestioneStampa);

    static const com::HandlerTable<tvkgestionestampa>& Handlers();

private:
    std::shared_ptr<TKLGestioneStampa> Gestione() const { return FOBJGestioneStampa.Lock(); }

    automation::Target<TKLGestioneStampa> FOBJGestioneStampa;
};

class tvkvariantedastampare : public com::AutomationObject<tvkvariantedastampare, ivkvariantedastampare> {
public:
    explicit tvkvariantedastampare(automation::Target<TKLVarianteDaStampare> PVarianteDaStampare);
    // A new wrapper over an answer; null for none.
    static com::ComPtr<ivkvariantedastampare>
    Avvolgi(const std::shared_ptr<TKLVarianteDaStampare>& PVariante);

    static const com::HandlerTable<tvkvariantedastampare>& Handlers();

private:
    std::shared_ptr<TKLVarianteDaStampare> Variante() const { return FOBJVarianteDaStampare.Lock(); }

    automation::Target<TKLVarianteDaStampare> FOBJVarianteDaStampare;
};
