#pragma once
// The read-only wrappers of the hub's sink, handle and cooktop data: tvkdatilavabo (a sink with one
// of its recesses), Tvklistadatilavabo (a sink with the recesses fitting one worktop height),
// tvkdatimaniglia (a handle's shape), tvkdatimanigliapos (a handle's position) and
// tvkdatipianocottura (a cooktop). Each get returns the property of the same name. What they show
// belongs to the hub's caches: a wrapper kept after the hub's Reset (or the release of the root
// object) reports its object freed.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

#include <vector>

class TW9comdatiLavabo;
class TW9comdatiLavaboPos;
class TW9comdatiManiglia;
class TW9comdatiManigliaPos;
class TW9comdatiPianoCottura;

class tvkdatilavabo : public com::AutomationObject<tvkdatilavabo, ivkdatilavabo> {
public:
    // The recess members (ANGOLORUB and FORORUBTIPO among them) read the recess, the others the sink.
    tvkdatilavabo(automation::Target<TW9comdatiLavabo> PDatoLavabo,
                  automation::Target<const TW9comdatiLavaboPos> PDatoLavaboPos);

    static const com::HandlerTable<tvkdatilavabo>& Handlers();

private:
    std::shared_ptr<TW9comdatiLavabo> Lavabo() const { return FOBJDatoLavabo.Lock(); }
    std::shared_ptr<const TW9comdatiLavaboPos> Posizione() const { return FOBJDatoLavaboPos.Lock(); }

    automation::Target<TW9comdatiLavabo> FOBJDatoLavabo;
    automation::Target<const TW9comdatiLavaboPos> FOBJDatoLavaboPos;
};

class Tvklistadatilavabo : public com::AutomationObject<Tvklistadatilavabo, ivklistadatilavabo> {
public:
    Tvklistadatilavabo(automation::Target<TW9comdatiLavabo> PDatoLavabo,
                       automation::Target<const std::vector<TW9comdatiLavaboPos*>> PListaDatoLavaboPos);

    static const com::HandlerTable<Tvklistadatilavabo>& Handlers();

private:
    std::int32_t ItemCount() const;
    // The sink with the recess at a 0-based position; the list's range error outside it.
    com::ComPtr<ivkdatilavabo> ItemAt(std::int32_t Pn_idx) const;

    automation::Target<TW9comdatiLavabo> FOBJDatoLavabo;
    automation::Target<const std::vector<TW9comdatiLavaboPos*>> FOBJListaDatoLavaboPos;
};

class tvkdatimaniglia : public com::AutomationObject<tvkdatimaniglia, ivkdatimaniglia> {
public:
    explicit tvkdatimaniglia(automation::Target<TW9comdatiManiglia> PDatoManiglia);

    static const com::HandlerTable<tvkdatimaniglia>& Handlers();

private:
    std::shared_ptr<TW9comdatiManiglia> Maniglia() const { return FOBJDatoManiglia.Lock(); }

    automation::Target<TW9comdatiManiglia> FOBJDatoManiglia;
};

class tvkdatimanigliapos : public com::AutomationObject<tvkdatimanigliapos, ivkdatimanigliapos> {
public:
    explicit tvkdatimanigliapos(automation::Target<TW9comdatiManigliaPos> PDatoManigliaPos);

    static const com::HandlerTable<tvkdatimanigliapos>& Handlers();

private:
    std::shared_ptr<TW9comdatiManigliaPos> Posizione() const { return FOBJDatoManigliaPos.Lock(); }

    automation::Target<TW9comdatiManigliaPos> FOBJDatoManigliaPos;
};

class tvkdatipianocottura : public com::AutomationObject<tvkdatipianocottura, ivkdatipianocottura> {
public:
    explicit tvkdatipianocottura(automation::Target<TW9comdatiPianoCottura> PDatoPianoCottura);

    static const com::HandlerTable<tvkdatipianocottura>& Handlers();

private:
    std::shared_ptr<TW9comdatiPianoCottura> Piano() const { return FOBJDatoPianoCottura.Lock(); }

    automation::Target<TW9comdatiPianoCottura> FOBJDatoPianoCottura;
};
