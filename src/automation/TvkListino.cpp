#include "automation/TvkListino.h"

#include "automation/TKLListaArticoloListino.h"
#include "core/KLAPPENV.h"
#include "core/KLMessaggio.h"
#include "core/TKLGestoreConnessioni.h"
#include "dressing/TW9comListaFamiglieModelli.h"

using automation::Target;

namespace {

// The connection manager of a price list, valid while the price list is (none without one).
Target<TKLGestoreConnessioni> Gestore(const Target<TW9ArticoloListino>& PListino,
                                      const std::shared_ptr<TW9ArticoloListino>& PBloccato) {
    TKLGestoreConnessioni* gestore = PBloccato->GestoreConnessioni();
    return gestore != nullptr ? PListino.Inner(PBloccato, gestore) : Target<TKLGestoreConnessioni>();
}

// An entry of a list (`PBloccata`, the list of target `PLista`, just locked): valid while that very
// object is in the list under the key it has now, so an object made later at the address of a
// freed one is not taken for it.
template <class L, class E>
Target<E> Voce(const Target<L>& PLista, const std::shared_ptr<L>& PBloccata, E* PVoce) {
    const L* lista = PBloccata.get();
    const std::string chiave = lista->Strings(lista->IndexOfObject(PVoce));
    return PLista.Inner(PBloccata, PVoce, [lista, PVoce, chiave] {
        const int idx = lista->IndexOfObject(PVoce);
        return idx >= 0 && lista->Strings(idx) == chiave;
    });
}

// An article of a price list's article list in a new wrapper (null for none). The list frees its
// articles when the whole price list is loaded again: a wrapper of an article no longer in the
// list reports it as freed.
com::ComPtr<ivkarticololistino> NuovoArticolo(const Target<TW9comListaArticoloListino>& PLista,
                                              const std::shared_ptr<TW9comListaArticoloListino>& PBloccata,
                                              TW9comArticoloListino* PArticolo,
                                              const Target<TKLGestoreConnessioni>& PGestoreConnessioni) {
    if (PArticolo == nullptr) return {};
    return com::MakeObject<tvkarticololistino>(Voce(PLista, PBloccata, PArticolo), PGestoreConnessioni);
}

} // namespace

// ---------------------------------------------------------------- the price list

TvkListino::TvkListino(Target<TW9ArticoloListino> PArticoloListino)
    : FArticoloListino(std::move(PArticoloListino)) {}

com::ComPtr<ivklistaarticololistino> TvkListino::ListaArticoli() const {
    const std::shared_ptr<TW9ArticoloListino> listino = FArticoloListino.Lock();
    return com::MakeObject<tvklistaarticololistino>(
        FArticoloListino.Inner(listino, &listino->ListaArticoloListino()),
        Gestore(FArticoloListino, listino));
}

com::ComPtr<ivkarticololistino> TvkListino::Articolo(const std::string& Pc_articolo) const {
    const std::shared_ptr<TW9ArticoloListino> listino = FArticoloListino.Lock();
    // From memory once the whole price list is loaded, else read from the database.
    TW9comArticoloListino* articolo = listino->GetArticolo(Pc_articolo);
    const std::shared_ptr<TW9comListaArticoloListino> lista(listino, &listino->ListaArticoloListino());
    return NuovoArticolo(FArticoloListino.Inner(listino, lista.get()), lista, articolo,
                         Gestore(FArticoloListino, listino));
}

const com::HandlerTable<TvkListino>& TvkListino::Handlers() {
    namespace M = ivklistino_members;
    using W = TvkListino&;
    using S = const std::string&;
    static const com::HandlerTable<TvkListino> table =
        com::HandlerTable<TvkListino>(com::InterfaceTraits<ivklistino>::Desc())
            .On<M::get_c_listino>([](W w) { return w.FArticoloListino.Lock()->c_listino(); })
            .On<M::get_ListaArticoliListino>([](W w) { return w.ListaArticoli(); })
            .On<M::GetArticoloListino>([](W w, S Pc_articolo) { return w.Articolo(Pc_articolo); })
            .On<M::AddLineaVendita>(
                [](W w, S Pc_linea_vendita) { w.FArticoloListino.Lock()->AddLineaVendita(Pc_linea_vendita); })
            .On<M::LoadDati>([](W w) { w.FArticoloListino.Lock()->LoadDati(); });
    return table;
}

// ---------------------------------------------------------------- the articles

tvklistaarticololistino::tvklistaarticololistino(Target<TW9comListaArticoloListino> PListaArticoloListino,
                                                 Target<TKLGestoreConnessioni> PGestoreConnessioni)
    : FListaArticoloListino(std::move(PListaArticoloListino)),
      FGestoreConnessioni(std::move(PGestoreConnessioni)) {}

com::ComPtr<ivkarticololistino> tvklistaarticololistino::ItemAt(std::int32_t Pn_idx) const {
    const std::shared_ptr<TW9comListaArticoloListino> lista = FListaArticoloListino.Lock();
    TW9comArticoloListino* articolo = lista->GetArticoloListino(Pn_idx); // the list's index error outside it
    return NuovoArticolo(FListaArticoloListino, lista, articolo, FGestoreConnessioni);
}

const com::HandlerTable<tvklistaarticololistino>& tvklistaarticololistino::Handlers() {
    namespace M = ivklistaarticololistino_members;
    using W = tvklistaarticololistino&;
    static const com::HandlerTable<tvklistaarticololistino> table =
        com::HandlerTable<tvklistaarticololistino>(com::InterfaceTraits<ivklistaarticololistino>::Desc())
            .On<M::get_Count>(
                [](W w) { return static_cast<std::int32_t>(w.FListaArticoloListino.Lock()->Count()); })
            .On<M::GetArticoloListino>([](W w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); });
    return table;
}

tvkarticololistino::tvkarticololistino(Target<TW9comArticoloListino> PArticoloListino,
                                       Target<TKLGestoreConnessioni> PGestoreConnessioni)
    : FArticoloListino(std::move(PArticoloListino)), FGestoreConnessioni(std::move(PGestoreConnessioni)) {}

com::ComPtr<ivklistaarticololistinomodello> tvkarticololistino::ListaModelli() const {
    // The article's own list: every wrapper of it reads and changes the same pairs.
    const std::shared_ptr<TW9comArticoloListino> articolo = Article();
    return com::MakeObject<tvkalistaarticololistinomodello>(
        FArticoloListino.Inner(articolo, &articolo->listaModelli()), FGestoreConnessioni);
}

const com::HandlerTable<tvkarticololistino>& tvkarticololistino::Handlers() {
    namespace M = ivkarticololistino_members;
    using W = tvkarticololistino&;
    static const com::HandlerTable<tvkarticololistino> table =
        com::HandlerTable<tvkarticololistino>(com::InterfaceTraits<ivkarticololistino>::Desc())
            .On<M::get_c_articolo>([](W w) { return w.Article()->c_articolo; })
            .On<M::get_ds_estesa>([](W w) { return w.Article()->ds_estesa; })
            .On<M::get_ds_aggiuntiva>([](W w) { return w.Article()->ds_aggiuntiva; })
            .On<M::get_ListaModelli>([](W w) { return w.ListaModelli(); });
    return table;
}

// ---------------------------------------------------------------- the family and model pairs

tvkalistaarticololistinomodello::tvkalistaarticololistinomodello(
    Target<TW9comListaFamiglieModelli> PListaFamiglieModelli,
    Target<TKLGestoreConnessioni> PGestoreConnessioni)
    : FListaFamiglieModelli(std::move(PListaFamiglieModelli)),
      FGestoreConnessioni(std::move(PGestoreConnessioni)) {}

com::ComPtr<ivkarticololistinomodello> tvkalistaarticololistinomodello::ItemAt(std::int32_t Pn_idx) const {
    const std::shared_ptr<TW9comListaFamiglieModelli> lista = FListaFamiglieModelli.Lock();
    TW9comFamigliaModello* coppia = lista->GetFamigliaModello(Pn_idx); // the list's index error outside it
    if (coppia == nullptr) return {};
    return com::MakeObject<tvkarticololistinomodello>(Voce(FListaFamiglieModelli, lista, coppia),
                                                      FGestoreConnessioni);
}

const com::HandlerTable<tvkalistaarticololistinomodello>& tvkalistaarticololistinomodello::Handlers() {
    namespace M = ivklistaarticololistinomodello_members;
    using W = tvkalistaarticololistinomodello&;
    static const com::HandlerTable<tvkalistaarticololistinomodello> table =
        com::HandlerTable<tvkalistaarticololistinomodello>(
            com::InterfaceTraits<ivklistaarticololistinomodello>::Desc())
            .On<M::get_Count>(
                [](W w) { return static_cast<std::int32_t>(w.FListaFamiglieModelli.Lock()->Count()); })
            .On<M::GetArticoloListinoModello>([](W w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); });
    return table;
}

tvkarticololistinomodello::tvkarticololistinomodello(Target<TW9comFamigliaModello> PFamMod,
                                                     Target<TKLGestoreConnessioni> PGestoreConnessioni)
    : FOBJFamMod(std::move(PFamMod)), FGestoreConnessioni(std::move(PGestoreConnessioni)) {}

bool tvkarticololistinomodello::AttivoAllaData(double PAllaData) const {
    const std::shared_ptr<TW9comFamigliaModello> coppia = Pair();
    std::string lingua = KLLinguaCompilata;
    if (FGestoreConnessioni.Set()) {
        const std::shared_ptr<TKLGestoreConnessioni> gestore = FGestoreConnessioni.Lock();
        if (const KLAPPENV* ambiente = gestore->KLGesAPPENV()) lingua = ambiente->LinguaMessaggi();
    }
    return coppia->GetArticoloAttivoAllaData(PAllaData, lingua);
}

const com::HandlerTable<tvkarticololistinomodello>& tvkarticololistinomodello::Handlers() {
    namespace M = ivkarticololistinomodello_members;
    using W = tvkarticololistinomodello&;
    static const com::HandlerTable<tvkarticololistinomodello> table =
        com::HandlerTable<tvkarticololistinomodello>(com::InterfaceTraits<ivkarticololistinomodello>::Desc())
            .On<M::get_c_famiglia>([](W w) { return w.Pair()->c_famiglia; })
            .On<M::get_c_modello>([](W w) { return w.Pair()->c_modello; })
            .On<M::get_fg_fuori_linea_commerciale>([](W w) { return w.Pair()->fg_fuori_linea_commerciale; })
            .On<M::get_dt_in_linea>([](W w) { return w.Pair()->dt_in_linea; })
            .On<M::get_dt_fuori_linea>([](W w) { return w.Pair()->dt_fuori_linea; })
            .On<M::get_fg_annullato>([](W w) { return w.Pair()->fg_annullato; })
            .On<M::GetArticoloAttivoAllaData>(
                [](W w, double PAllaData) { return w.AttivoAllaData(PAllaData); })
            .On<M::get_messaggio>([](W w) { return w.Pair()->messaggio; })
            .On<M::get_fg_in_catalogo>([](W w) { return w.Pair()->fg_in_catalogo; });
    return table;
}
