/*
 * Exposes a dressing element and lists of elements through automation interfaces. Calls arrive
 * through static handler tables; simple members go straight to the locked element, while those
 * that return objects or change the child list go through the wrapper's own methods. Objects
 * handed out are new wrappers around targets inside the element, and where the element can replace
 * the inner object during its life, the target also carries a test that tells whether it is still
 * the current one. Operations that add or remove children first ask the element whether its
 * structure is in use.
 */
#include "automation/TvkElemento.h"

#include "automation/TKLListaDatoPersonalizzato.h"
#include "automation/TW9comElemento.h"
#include "automation/TW9comGestoreBase.h"
#include "automation/TvkCategoria.h"
#include "automation/TvkFamigliaModello.h"
#include "automation/TvkVarianteScheda.h"
#include "automation/Tvkprezzi.h"
#include "automation/tvklistadatopersonalizzato.h"
#include "automation/tvklistavariabili.h"
#include "dressing/TW9comListaFamiglieModelli.h"
#include "dressing/TW9comVestizione.h"
#include "platform/rtl/Exception.h"

using automation::Target;

TvkElemento::TvkElemento(Target<TW9comElemento> PElemento) : FOBJElemento(std::move(PElemento)) {}

com::ComPtr<ivkelemento> TvkElemento::Avvolgi(const std::shared_ptr<TW9comElemento>& PElemento) {
    // Null in gives null out, so a list entry without an element reaches the caller as a null
    // interface and not as a wrapper around nothing.
    if (!PElemento) return {};
    return com::MakeObject<TvkElemento>(Target<TW9comElemento>(PElemento));
}

// A list of the element's dressing (`parte` picks it): the element's while it keeps that
// dressing. An element's Reset frees the dressing (and a new one may take its place), so the
// target carries the dressing's test.
template <class Parte> auto TvkElemento::NellaVestizione(Parte parte) const {
    const std::shared_ptr<TW9comElemento> elemento = Element();
    // The test belongs to the dressing that the element has at this moment. Stored in the target
    // beside the address, it lets a later call find out that the dressing has gone before the
    // address is used; the element being alive does not prove that, because the element outlives
    // its dressings.
    std::function<bool()> vestizione = elemento->TestVestizione();
    // The function passed as parte must return a reference, since its address is taken here: the
    // target has to point at the list inside the dressing. That is why the lambdas below spell out
    // auto& as their return type; plain deduction would return a copy.
    return FOBJElemento.Inner(elemento, &parte(elemento->Vestizione()), std::move(vestizione));
}

com::ComPtr<ivklistacategoria> TvkElemento::ListaCategorieVestizione() const {
    // A new wrapper is made on each read, bound to the dressing of that moment. A caller that
    // keeps one across a Reset has to read the property again to reach the list of a new dressing.
    return com::MakeObject<TvkListaCategoria>(
        NellaVestizione([](TW9comVestizione & v) -> auto& { return v.ListaCategorie(); }));
}

com::ComPtr<ivklistavariantescheda> TvkElemento::ListaVarianteScheda() const {
    // The list sits two levels down, inside the technical sheet of the dressing, yet the
    // dressing's test is enough for it: the path is walked once here and only the final address is
    // kept.
    return com::MakeObject<TvkListaVarianteScheda>(NellaVestizione(
        [](TW9comVestizione & v) -> auto& { return v.SchedaTecnica().SchedaTecnicaCategorie(); }));
}

// The list belongs to the alias cache; the element takes another one with a new article or a
// new fg_famiglie_modelli_da, and the wrapper of the list it left reports it as freed.
com::ComPtr<ivklistafamigliamodello> TvkElemento::ListaFamigliaModello() const {
    const std::shared_ptr<TW9comElemento> elemento = Element();
    // The pointer may be null, and that raises an exception here, so the caller sees a failure
    // when reading the property and not later, on the first use of an empty wrapper.
    TW9comListaFamiglieModelli* lista = elemento->ListaFamigliaModelli();
    if (lista == nullptr) throw rtl::Exception("Elenco di famiglie e modelli non disponibile");
    // The test captures a plain pointer on purpose: a shared_ptr inside it would be stored in the
    // target and keep the element alive for as long as a script holds the list. The pointer may be
    // followed only while the element exists, so the element has to be checked before this test
    // runs.
    const TW9comElemento* proprietario = elemento.get();
    return com::MakeObject<TvkListaFamigliaModello>(
        FOBJElemento.Inner(elemento, lista, [proprietario, lista] {
            // Only the two addresses are compared and the old list is never read, so the test
            // still works after the cache has dropped that list. For example, if the element moves
            // from list A to list B, a wrapper made for A gets false and one made for B gets true.
            return proprietario->ListaFamigliaModelliCorrente() == lista;
        }));
}

com::ComPtr<ivklistadatopersonalizzato> TvkElemento::ListaDatiPersonalizzati() const {
    const std::shared_ptr<TW9comElemento> elemento = Element();
    // No extra test is given, so this target depends on the element alone. That holds only while
    // the element keeps the same list object for its whole life; if the list ever becomes
    // replaceable, it needs a test like the one in ListaVariabili.
    return com::MakeObject<tvklistadatopersonalizzato>(
        FOBJElemento.Inner(elemento, &elemento->ListaDatoPersonalizzato()));
}

com::ComPtr<ivklistaelemento> TvkElemento::ListaContenitoriPotenziali() const {
    const std::shared_ptr<TW9comElemento> elemento = Element();
    // The same wrapper class serves this list and the list of children, as both are a
    // TKLListaElemento. The wrapper only counts and reads entries; changes go through the members
    // of the element itself.
    return com::MakeObject<TvkListaElemento>(
        FOBJElemento.Inner(elemento, &elemento->ListaContenitoriPotenziali()));
}

// The element's variables, while the element keeps that set (its Reset lets go of it).
com::ComPtr<ivklistavariabili> TvkElemento::ListaVariabili() const {
    const std::shared_ptr<TW9comElemento> elemento = Element();
    // The test is for the set of variables held now. The element can let go of that set and live
    // on, so checking the element alone would leave the wrapper with an address that is no longer
    // valid.
    std::function<bool()> variabili = elemento->TestVariabili();
    return com::MakeObject<tvklistavariabili>(
        FOBJElemento.Inner(elemento, &elemento->variabili(), std::move(variabili)));
}

com::ComPtr<ivklistaelemento> TvkElemento::ListaElementiFigli() const {
    const std::shared_ptr<TW9comElemento> elemento = Element();
    // The target refers to the element's own list, not to a copy, so a wrapper obtained earlier
    // also shows children added or removed afterwards. A script that deletes while it walks by
    // index has to allow for the changing count.
    return com::MakeObject<TvkListaElemento>(FOBJElemento.Inner(elemento, &elemento->ListaElementiFigli()));
}

com::ComPtr<ivkprezzi> TvkElemento::Prezzo() const {
    const std::shared_ptr<TW9comElemento> elemento = Element();
    // The prices can be replaced during the element's life, like the dressing and the variables,
    // so TestPrezzi goes along with the address to tell whether they are still the ones wrapped
    // here.
    return com::MakeObject<Tvkprezzi>(
        FOBJElemento.Inner(elemento, &elemento->OBJPrezzi(), elemento->TestPrezzi()));
}

com::ComPtr<ivkelemento> TvkElemento::NuovoFiglio() const {
    const std::shared_ptr<TW9comElemento> elemento = Element();
    // The check stands before NuovoElemento so that a refusal does not leave the manager with a
    // new element that has no parent. The text passed is the interface member the script called,
    // AddElementoFiglio, and not the name of this method.
    elemento->RifiutaSeDistintaInUso("AddElementoFiglio");
    const std::shared_ptr<TW9comElemento> figlio = elemento->Gestore()->NuovoElemento();
    // The manager creates the element first and linking it is a separate step; both must succeed
    // before the caller gets a wrapper for the new child.
    elemento->AddElementoFiglio(figlio);
    return Avvolgi(figlio);
}

com::ComPtr<ivkelemento> TvkElemento::FiglioDaId(std::int32_t Pn_id_figlio) const {
    const std::shared_ptr<TW9comElemento> elemento = Element();
    // The use check comes before the search, so a structure in use is refused even when the id
    // does not exist.
    elemento->RifiutaSeDistintaInUso("AddElementoFigliodaId");
    const std::shared_ptr<TW9comElemento> figlio = elemento->Gestore()->GetElementoDaId(Pn_id_figlio);
    // An id the manager does not know gives null and leaves the children as they were. It is a
    // normal result that scripts have to test for, not a failure.
    if (!figlio) return {};
    // Already a child: no second entry, its parent unchanged.
    elemento->AddElementoFiglio(figlio);
    return Avvolgi(figlio);
}

const com::HandlerTable<TvkElemento>& TvkElemento::Handlers() {
    namespace M = ivkelemento_members;
    using W = TvkElemento&;
    using S = const std::string&;
    using I = std::int32_t;
    // Built once and shared by all element wrappers. Each lambda locks the element for a single
    // expression, and its deduced return type is a value, so a string is copied out before the
    // lock ends. Some members supply fixed arguments the script never sees: CalcolaPrezzo passes
    // two "*" and a null pointer, while EsplosioneScalare and EsplosioneScalarePerPrezzi call one
    // method with false and true. Keep such pairs in step when that method changes.
    static const com::HandlerTable<TvkElemento> table =
        com::HandlerTable<TvkElemento>(com::InterfaceTraits<ivkelemento>::Desc())
            .On<M::SetArticolo>([](W w, S articolo) { w.Element()->SetDatiArticolo(articolo); })
            .On<M::get_c_articolo>([](W w) { return w.Element()->c_articolo(); })
            .On<M::get_c_articolo_alias>([](W w) { return w.Element()->c_articolo_alias(); })
            .On<M::get_c_griglia_varianti>([](W w) { return w.Element()->c_griglia_varianti(); })
            .On<M::get_fg_costruzione_griglia>([](W w) { return w.Element()->fg_costruzione_griglia(); })
            .On<M::get_ListaFamigliaModello>([](W w) { return w.ListaFamigliaModello(); })
            .On<M::get_ds_estesa>([](W w) { return w.Element()->ds_estesa(); })
            .On<M::get_ds_aggiuntiva>([](W w) { return w.Element()->ds_aggiuntiva(); })
            .On<M::CalcolaDati>([](W w) { w.Element()->CalcolaDati(); })
            .On<M::get_c_um_dimensioni>([](W w) { return w.Element()->c_um_dimensioni(); })
            .On<M::get_c_sigla_dim_1>([](W w) { return w.Element()->c_sigla_dim_1(); })
            .On<M::get_c_sigla_dim_2>([](W w) { return w.Element()->c_sigla_dim_2(); })
            .On<M::get_c_sigla_dim_3>([](W w) { return w.Element()->c_sigla_dim_3(); })
            .On<M::get_n_dim_1>([](W w) { return w.Element()->n_dim_1(); })
            .On<M::put_n_dim_1>([](W w, double v) { w.Element()->Setn_dim_1(v); })
            .On<M::get_n_dim_2>([](W w) { return w.Element()->n_dim_2(); })
            .On<M::put_n_dim_2>([](W w, double v) { w.Element()->Setn_dim_2(v); })
            .On<M::get_n_dim_3>([](W w) { return w.Element()->n_dim_3(); })
            .On<M::put_n_dim_3>([](W w, double v) { w.Element()->Setn_dim_3(v); })
            .On<M::get_c_listino>([](W w) { return w.Element()->c_listino(); })
            .On<M::put_c_listino>([](W w, S v) { w.Element()->Setc_listino(v); })
            .On<M::get_dt_listino>([](W w) { return w.Element()->dt_listino(); })
            .On<M::put_dt_listino>([](W w, double v) { w.Element()->Setdt_listino(v); })
            .On<M::get_fg_operazione>([](W w) { return w.Element()->fg_operazione(); })
            .On<M::put_fg_operazione>([](W w, I v) { w.Element()->Setfg_operazione(v); })
            .On<M::get_c_famiglia>([](W w) { return w.Element()->c_famiglia(); })
            .On<M::put_c_famiglia>([](W w, S v) { w.Element()->Setc_famiglia(v); })
            .On<M::get_c_modello>([](W w) { return w.Element()->c_modello(); })
            .On<M::put_c_modello>([](W w, S v) { w.Element()->Setc_modello(v); })
            .On<M::get_fg_a_catalogo>([](W w) { return w.Element()->fg_a_catalogo(); })
            .On<M::put_fg_a_catalogo>([](W w, I v) { w.Element()->Setfg_a_catalogo(v); })
            .On<M::LeggiVestizione>([](W w) { w.Element()->LeggiVestizione(); })
            .On<M::get_ListaCategorieVestizione>([](W w) { return w.ListaCategorieVestizione(); })
            .On<M::get_n_qta>([](W w) { return w.Element()->n_qta(); })
            .On<M::put_n_qta>([](W w, double v) { w.Element()->Setn_qta(v); })
            .On<M::get_ListaElementiFigli>([](W w) { return w.ListaElementiFigli(); })
            .On<M::get_ListaVarianteScheda>([](W w) { return w.ListaVarianteScheda(); })
            .On<M::AddVarianteScheda>([](W w, S categoria, S gruppo, S valore) {
                // All three arguments are strings, so the compiler would not notice a swap: the
                // order is category, group, value, both in the interface call and here.
                w.Element()->AddVarianteScheda(categoria, gruppo, valore);
            })
            .On<M::AddElementoFiglio>([](W w) { return w.NuovoFiglio(); })
            .On<M::get_fg_calcolo_prezzo_vendita>(
                [](W w) { return w.Element()->fg_calcolo_prezzo_vendita(); })
            .On<M::get_prezzo>([](W w) { return w.Prezzo(); })
            .On<M::CalcolaPrezziComposizione>([](W w) { w.Element()->CalcolaPrezziComposizione(); })
            .On<M::CalcolaPrezzo>([](W w) { w.Element()->CalcolaPrezzo("*", "*", nullptr); })
            .On<M::get_n_prezzo_listino_composizione>(
                [](W w) { return w.Element()->n_prezzo_listino_composizione(); })
            .On<M::get_n_sovrapprezzo_listino_composizione>(
                [](W w) { return w.Element()->n_sovrapprezzo_listino_composizione(); })
            .On<M::get_c_scheda>([](W w) { return w.Element()->c_scheda(); })
            .On<M::get_fg_tipo_delta_punti>([](W w) { return w.Element()->fg_tipo_delta_punti(); })
            .On<M::put_fg_tipo_delta_punti>([](W w, I v) { w.Element()->Setfg_tipo_delta_punti(v); })
            .On<M::get_n_id>([](W w) { return w.Element()->n_id(); })
            .On<M::get_n_sovrapprezzo_fuori_misura_composizione>(
                [](W w) { return w.Element()->n_sovrapprezzo_fuori_misura_composizione(); })
            .On<M::AddElementoFigliodaId>([](W w, I id) { return w.FiglioDaId(id); })
            .On<M::AddGruppoVestizioneExtra>(
                [](W w, S gruppo) { w.Element()->AddGruppoVestizioneExtra(gruppo); })
            .On<M::get_fg_griglia_neutra>([](W w) { return w.Element()->fg_griglia_neutra(); })
            .On<M::get_n_id_contenitore>([](W w) { return w.Element()->n_id_contenitore(); })
            .On<M::get_fg_sconsigliati>([](W w) { return w.Element()->fg_sconsigliati(); })
            .On<M::put_fg_sconsigliati>([](W w, I v) { w.Element()->Setfg_sconsigliati(v); })
            .On<M::get_fg_non_producibili>([](W w) { return w.Element()->fg_non_producibili(); })
            .On<M::put_fg_non_producibili>([](W w, I v) { w.Element()->Setfg_non_producibili(v); })
            .On<M::get_fg_fuori_produzione>([](W w) { return w.Element()->fg_fuori_produzione(); })
            .On<M::put_fg_fuori_produzione>([](W w, I v) { w.Element()->Setfg_fuori_produzione(v); })
            .On<M::get_fg_famiglie_modelli_da>([](W w) { return w.Element()->fg_famiglie_modelli_da(); })
            .On<M::put_fg_famiglie_modelli_da>([](W w, I v) { w.Element()->Setfg_famiglie_modelli_da(v); })
            .On<M::get_c_radice>([](W w) { return w.Element()->c_radice(); })
            .On<M::get_c_um_tecnica>([](W w) { return w.Element()->c_um_tecnica(); })
            .On<M::get_c_scheda_secondaria>([](W w) { return w.Element()->c_scheda_secondaria(); })
            .On<M::DelElementoFiglioDaId>([](W w, I id) {
                // One lock covers both steps, so the element that is checked is the one that is
                // changed, and it stays alive between them. The check has to come first, as in
                // NuovoFiglio, or the child would already be gone when the refusal is raised.
                const std::shared_ptr<TW9comElemento> elemento = w.Element();
                elemento->RifiutaSeDistintaInUso("DelElementoFiglioDaId");
                elemento->DelElementoFiglioDaId(id);
            })
            .On<M::DeleteFigli>([](W w) {
                // Follows the same order as the removal of a single child: lock, check, then
                // change. A refusal therefore leaves the complete list of children in place, never
                // a partly emptied one.
                const std::shared_ptr<TW9comElemento> elemento = w.Element();
                elemento->RifiutaSeDistintaInUso("DeleteFigli");
                elemento->DeleteFigli();
            })
            // No class stands behind ivkarticoloalias: always null, and never a failure.
            .On<M::get_ArticoloAlias>([](W) { return com::ComPtr<ivkarticoloalias>(); })
            // Nothing to compute; the element must still exist.
            .On<M::CalcolaArticoloAlias>([](W w) { w.Element(); })
            .On<M::get_id_nodo_distinta>([](W w) { return w.Element()->id_nodo_distinta(); })
            .On<M::SetVariabile>(
                [](W w, S variabile, S valore) { w.Element()->SetVariabile(variabile, valore); })
            .On<M::get_fg_riga_ordine_in_esploso>(
                [](W w) { return w.Element()->fg_riga_ordine_in_esploso(); })
            .On<M::get_fg_coord_spaziale_1>([](W w) { return w.Element()->fg_coord_spaziale_1(); })
            .On<M::put_fg_coord_spaziale_1>([](W w, I v) { w.Element()->Setfg_coord_spaziale_1(v); })
            .On<M::get_fg_coord_spaziale_2>([](W w) { return w.Element()->fg_coord_spaziale_2(); })
            .On<M::put_fg_coord_spaziale_2>([](W w, I v) { w.Element()->Setfg_coord_spaziale_2(v); })
            .On<M::get_fg_coord_spaziale_3>([](W w) { return w.Element()->fg_coord_spaziale_3(); })
            .On<M::put_fg_coord_spaziale_3>([](W w, I v) { w.Element()->Setfg_coord_spaziale_3(v); })
            .On<M::get_n_dim_x>([](W w) { return w.Element()->n_dim_x(); })
            .On<M::put_n_dim_x>([](W w, double v) { w.Element()->Setn_dim_x(v); })
            .On<M::get_n_dim_y>([](W w) { return w.Element()->n_dim_y(); })
            .On<M::put_n_dim_y>([](W w, double v) { w.Element()->Setn_dim_y(v); })
            .On<M::get_n_dim_z>([](W w) { return w.Element()->n_dim_z(); })
            .On<M::put_n_dim_z>([](W w, double v) { w.Element()->Setn_dim_z(v); })
            .On<M::get_fg_tipo_elemento>([](W w) { return w.Element()->fg_tipo_elemento(); })
            .On<M::put_fg_tipo_elemento>([](W w, I v) { w.Element()->Setfg_tipo_elemento(v); })
            .On<M::get_c_alias_distinta>([](W w) { return w.Element()->c_alias_distinta(); })
            .On<M::get_c_alias_ciclo>([](W w) { return w.Element()->c_alias_ciclo(); })
            .On<M::get_n_sequenza_esploso>([](W w) { return w.Element()->n_sequenza_esploso(); })
            .On<M::LeggiCategorie>([](W w) { w.Element()->LeggiCategorie(); })
            .On<M::get_fg_dt_esplosione>([](W w) { return w.Element()->fg_dt_esplosione(); })
            .On<M::put_fg_dt_esplosione>([](W w, I v) { w.Element()->Setfg_dt_esplosione(v); })
            .On<M::get_fg_stato>([](W w) { return w.Element()->fg_stato(); })
            .On<M::put_fg_stato>([](W w, I v) { w.Element()->Setfg_stato(v); })
            .On<M::get_dt_regole_vestizione>([](W w) { return w.Element()->dt_regole_vestizione(); })
            .On<M::put_dt_regole_vestizione>([](W w, double v) { w.Element()->Setdt_regole_vestizione(v); })
            .On<M::get_c_marchio>([](W w) { return w.Element()->c_marchio(); })
            .On<M::put_c_marchio>([](W w, S v) { w.Element()->Setc_marchio(v); })
            .On<M::get_c_cliente>([](W w) { return w.Element()->c_cliente(); })
            .On<M::put_c_cliente>([](W w, I v) { w.Element()->Setc_cliente(v); })
            .On<M::get_c_magazzino_esplosione>([](W w) { return w.Element()->c_magazzino_esplosione(); })
            .On<M::put_c_magazzino_esplosione>([](W w, S v) { w.Element()->Setc_magazzino_esplosione(v); })
            .On<M::get_c_codice_magazzino>([](W w) { return w.Element()->c_codice_magazzino(); })
            .On<M::get_ds_estesa_magazzino>([](W w) { return w.Element()->ds_estesa_magazzino(); })
            .On<M::get_ds_aggiuntiva_magazzino>([](W w) { return w.Element()->ds_aggiuntiva_magazzino(); })
            .On<M::get_ListaDatiPersonalizzati>([](W w) { return w.ListaDatiPersonalizzati(); })
            .On<M::put_n_id_contenitore>([](W w, I id) { w.Element()->Setn_id_contenitore(id); })
            .On<M::AddContenitoreExtra>([](W w, I id) { w.Element()->AddContenitoreExtra(id); })
            .On<M::get_ListaContenitoriPotenziali>([](W w) { return w.ListaContenitoriPotenziali(); })
            .On<M::get_n_id_gestionali>([](W w) { return w.Element()->n_id_gestionali(); })
            .On<M::get_n_id_amministrativi>([](W w) { return w.Element()->n_id_amministrativi(); })
            .On<M::get_n_id_spedizione>([](W w) { return w.Element()->n_id_spedizione(); })
            .On<M::get_script_bdm>([](W w) { return w.Element()->script_bdm(); })
            .On<M::get_c_elemento_bdm>([](W w) { return w.Element()->c_elemento_bdm(); })
            .On<M::get_ListaVariabili>([](W w) { return w.ListaVariabili(); })
            .On<M::SalvaDisegno>([](W w, S hsf, S json) { w.Element()->SalvaDisegno(hsf, json); })
            .On<M::EsplosioneScalare>([](W w) { w.Element()->EsplosioneScalare(false); })
            .On<M::EsplosioneScalarePerPrezzi>([](W w) { w.Element()->EsplosioneScalare(true); })
            .On<M::SalvaEsploso>([](W w) { w.Element()->SalvaEsploso(); })
            .On<M::EsplosioneScalarePerGrafica>([](W w) { w.Element()->EsplosioneScalareGrafica(); })
            .On<M::CompletaEsplosioneScalare>([](W w) { w.Element()->CompletaEsplosioneScalare(); })
            .On<M::CompletaEsplosioneScalarePerPrezzi>(
                [](W w) { w.Element()->CompletaEsplosioneScalarePerPrezzi(); })
            .On<M::CompletaEsplosioneScalarePerGrafica>(
                [](W w) { w.Element()->CompletaEsplosioneScalarePerGrafica(); })
            .On<M::CompletaEsplosioneScalareGlobale>(
                [](W w) { w.Element()->CompletaEsplosioneScalareGlobale(); })
            .On<M::EsplosioneScalarePerMTS>(
                [](W w, S articolo, S scheda) { w.Element()->EsplosioneScalareMTS(articolo, scheda); })
            .On<M::Reset>([](W w) { w.Element()->Reset(); });
    return table;
}

TvkListaElemento::TvkListaElemento(Target<TKLListaElemento> PListaElemento)
    : FOBJListaElemento(std::move(PListaElemento)) {}

com::ComPtr<ivkelemento> TvkListaElemento::ItemAt(std::int32_t Pn_idx) const {
    // The lock holds the list while the entry is fetched. What goes back is a wrapper with a
    // target of its own on the element, so it no longer depends on this list: removing the entry
    // later does not by itself make the wrapper fail. Two reads of the same position give two
    // separate wrappers around one element.
    const std::shared_ptr<TKLListaElemento> lista = FOBJListaElemento.Lock();
    // The list's index error outside it; the element of an entry freed by the hub is reported
    // as freed.
    return TvkElemento::Avvolgi(lista->GetElemento(Pn_idx));
}

const com::HandlerTable<TvkListaElemento>& TvkListaElemento::Handlers() {
    namespace M = ivklistaelemento_members;
    using W = TvkListaElemento&;
    // Both handlers lock the list on each call, so a count read earlier may be out of date by the
    // time an item is fetched. Positions start at 0: with a count of 2, the valid ones are 0 and
    // 1. The count is cast because the interface uses signed 32-bit numbers.
    static const com::HandlerTable<TvkListaElemento> table =
        com::HandlerTable<TvkListaElemento>(com::InterfaceTraits<ivklistaelemento>::Desc())
            .On<M::get_Count>(
                [](W w) { return static_cast<std::int32_t>(w.FOBJListaElemento.Lock()->Count()); })
            .On<M::GetElemento>([](W w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); });
    return table;
}
