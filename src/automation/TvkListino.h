#pragma once
// The wrappers of a price list's articles: TvkListino over one price list of the hub
// (ivklistino), tvklistaarticololistino over its articles (ivklistaarticololistino),
// tvkarticololistino over one article (ivkarticololistino), tvkalistaarticololistinomodello over
// an article's family and model pairs (ivklistaarticololistinomodello) and
// tvkarticololistinomodello over one pair (ivkarticololistinomodello).
//
// The price list belongs to the hub, which frees it at Reset and with the root object; a load of
// the whole price list frees the articles read before, a load of one article replaces that
// article's pairs. Each wrapper holds its object as a target that tells when it is gone.
//
// The wrappers below the price list also carry the connection manager the price list reads on:
// the message of a pair that is not active is in the language of its messages (none, for lists
// made in memory: the compiled texts).
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TKLGestoreConnessioni;
class TW9ArticoloListino;
class TW9comArticoloListino;
class TW9comFamigliaModello;
class TW9comListaArticoloListino;
class TW9comListaFamiglieModelli;

class TvkListino : public com::AutomationObject<TvkListino, ivklistino> {
public:
    explicit TvkListino(automation::Target<TW9ArticoloListino> PArticoloListino);

    static const com::HandlerTable<TvkListino>& Handlers();

private:
    com::ComPtr<ivklistaarticololistino> ListaArticoli() const;
    // The article of that code in a new wrapper; null when the price list does not have it.
    com::ComPtr<ivkarticololistino> Articolo(const std::string& Pc_articolo) const;

    automation::Target<TW9ArticoloListino> FArticoloListino;
};

class tvklistaarticololistino
    : public com::AutomationObject<tvklistaarticololistino, ivklistaarticololistino> {
public:
    tvklistaarticololistino(automation::Target<TW9comListaArticoloListino> PListaArticoloListino,
                            automation::Target<TKLGestoreConnessioni> PGestoreConnessioni);

    static const com::HandlerTable<tvklistaarticololistino>& Handlers();

private:
    // The article at a 0-based position in a new wrapper; the list's index error outside it.
    com::ComPtr<ivkarticololistino> ItemAt(std::int32_t Pn_idx) const;

    automation::Target<TW9comListaArticoloListino> FListaArticoloListino;
    automation::Target<TKLGestoreConnessioni> FGestoreConnessioni;
};

class tvkarticololistino : public com::AutomationObject<tvkarticololistino, ivkarticololistino> {
public:
    tvkarticololistino(automation::Target<TW9comArticoloListino> PArticoloListino,
                       automation::Target<TKLGestoreConnessioni> PGestoreConnessioni);

    static const com::HandlerTable<tvkarticololistino>& Handlers();

private:
    std::shared_ptr<TW9comArticoloListino> Article() const { return FArticoloListino.Lock(); }
    com::ComPtr<ivklistaarticololistinomodello> ListaModelli() const;

    automation::Target<TW9comArticoloListino> FArticoloListino;
    automation::Target<TKLGestoreConnessioni> FGestoreConnessioni;
};

class tvkalistaarticololistinomodello
    : public com::AutomationObject<tvkalistaarticololistinomodello, ivklistaarticololistinomodello> {
public:
    tvkalistaarticololistinomodello(automation::Target<TW9comListaFamiglieModelli> PListaFamiglieModelli,
                                    automation::Target<TKLGestoreConnessioni> PGestoreConnessioni);

    static const com::HandlerTable<tvkalistaarticololistinomodello>& Handlers();

private:
    // The pair at a 0-based position in a new wrapper; the list's index error outside it.
    com::ComPtr<ivkarticololistinomodello> ItemAt(std::int32_t Pn_idx) const;

    automation::Target<TW9comListaFamiglieModelli> FListaFamiglieModelli;
    automation::Target<TKLGestoreConnessioni> FGestoreConnessioni;
};

class tvkarticololistinomodello
    : public com::AutomationObject<tvkarticololistinomodello, ivkarticololistinomodello> {
public:
    tvkarticololistinomodello(automation::Target<TW9comFamigliaModello> PFamMod,
                              automation::Target<TKLGestoreConnessioni> PGestoreConnessioni);

    static const com::HandlerTable<tvkarticololistinomodello>& Handlers();

private:
    std::shared_ptr<TW9comFamigliaModello> Pair() const { return FOBJFamMod.Lock(); }
    // Whether the pair is active at the date; the reason, when not, left in its messaggio.
    bool AttivoAllaData(double PAllaData) const;

    automation::Target<TW9comFamigliaModello> FOBJFamMod;
    automation::Target<TKLGestoreConnessioni> FGestoreConnessioni;
};
