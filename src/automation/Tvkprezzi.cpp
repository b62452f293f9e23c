#include "automation/Tvkprezzi.h"

#include "automation/TW9comPrezzi.h"
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "pricing/TKLGestoreGruppiPrezzi.h"
#include "pricing/TKLPrezzoListinoCST.h"

#include <string>

using automation::ControllaIndice;
using automation::Target;

// ---------------------------------------------------------------- Tvkprezzi

Tvkprezzi::Tvkprezzi(Target<TW9comPrezzi> PPrezzi) : FOBJcomPrezzi(std::move(PPrezzi)) {}

template <class Azione> auto Tvkprezzi::SulListino(Azione azione) const {
    const std::shared_ptr<TW9comPrezzi> prezzi = Prezzi();
    return azione(prezzi->Listino());
}

com::ComPtr<ivklistagruppo> Tvkprezzi::ListaGruppi() const {
    const std::shared_ptr<TW9comPrezzi> prezzi = Prezzi();
    return com::MakeObject<Tvklistagruppo>(FOBJcomPrezzi.Inner(prezzi, &prezzi->Listino()));
}

const com::HandlerTable<Tvkprezzi>& Tvkprezzi::Handlers() {
    namespace M = ivkprezzi_members;
    using W = Tvkprezzi&;
    using S = const std::string&;
    using I = std::int32_t;
    using L = TKLPrezzoListinoCST&;
    static const com::HandlerTable<Tvkprezzi> table =
        com::HandlerTable<Tvkprezzi>(com::InterfaceTraits<ivkprezzi>::Desc())
            .On<M::get_c_listino>([](W w) { return w.SulListino([](L l) { return l.Listino(); }); })
            .On<M::put_c_listino>([](W w, S v) { w.SulListino([&](L l) { l.SetListino(v); }); })
            .On<M::get_c_area_listino>([](W w) { return w.SulListino([](L l) { return l.AreaListino(); }); })
            .On<M::put_c_area_listino>([](W w, S v) { w.SulListino([&](L l) { l.SetAreaListino(v); }); })
            .On<M::CalcolaPrezzo>([](W w) { w.Prezzi()->CalcolaPrezzo(tcpvNormale, nullptr, false); })
            .On<M::get_c_marchio>([](W w) { return w.SulListino([](L l) { return l.Marchio(); }); })
            .On<M::put_c_marchio>([](W w, S v) { w.SulListino([&](L l) { l.SetMarchio(v); }); })
            .On<M::get_c_cliente>([](W w) { return w.SulListino([](L l) { return l.Cliente(); }); })
            .On<M::put_c_cliente>([](W w, I v) { w.SulListino([&](L l) { l.SetCliente(v); }); })
            .On<M::get_c_modello>([](W w) { return w.SulListino([](L l) { return l.Modello(); }); })
            // The search's model, and its sheet's.
            .On<M::put_c_modello>([](W w, S v) {
                w.SulListino([&](L l) {
                    l.SetModello(v);
                    l.KLdmSchedaTecnica().SetModello(v);
                });
            })
            .On<M::get_c_articolo>([](W w) { return w.SulListino([](L l) { return l.Articolo(); }); })
            .On<M::put_c_articolo>([](W w, S v) { w.SulListino([&](L l) { l.SetArticolo(v); }); })
            .On<M::get_c_articolo_alias>(
                [](W w) { return w.SulListino([](L l) { return l.ArticoloAlias(); }); })
            .On<M::put_c_articolo_alias>([](W w, S v) { w.SulListino([&](L l) { l.SetArticoloAlias(v); }); })
            .On<M::get_c_valuta>([](W w) { return w.SulListino([](L l) { return l.Valuta(); }); })
            .On<M::put_c_valuta>([](W w, S v) { w.SulListino([&](L l) { l.SetValuta(v); }); })
            .On<M::get_dt_listino>([](W w) { return w.SulListino([](L l) { return l.DataListino(); }); })
            .On<M::put_dt_listino>([](W w, double v) { w.SulListino([&](L l) { l.SetDataListino(v); }); })
            .On<M::get_n_prezzo_listino>([](W w) { return w.Prezzi()->n_prezzo_listino(); })
            .On<M::get_n_sovrapprezzo_listino>([](W w) { return w.Prezzi()->n_sovrapprezzo_listino(); })
            .On<M::AddVariante>([](W w, S categoria, S gruppo, S valore) {
                w.SulListino([&](L l) {
                    l.KLdmSchedaTecnica().SchedaTecnicaCategorie().AddValore(categoria, gruppo, valore);
                });
            })
            .On<M::get_c_famiglia>(
                [](W w) { return w.SulListino([](L l) { return l.KLdmSchedaTecnica().GetFamiglia(); }); })
            .On<M::put_c_famiglia>(
                [](W w, S v) { w.SulListino([&](L l) { l.KLdmSchedaTecnica().SetFamiglia(v); }); })
            .On<M::Init>([](W w) { w.Prezzi()->Init(); })
            .On<M::get_ListaGruppiCheFannoPrezzo>([](W w) { return w.ListaGruppi(); })
            .On<M::get_n_dim_x>([](W w) { return w.Prezzi()->n_dim_x(); })
            .On<M::put_n_dim_x>([](W w, double v) { w.Prezzi()->Setn_dim_x(v); })
            .On<M::get_n_dim_y>([](W w) { return w.Prezzi()->n_dim_y(); })
            .On<M::put_n_dim_y>([](W w, double v) { w.Prezzi()->Setn_dim_y(v); })
            .On<M::get_n_dim_z>([](W w) { return w.Prezzi()->n_dim_z(); })
            .On<M::put_n_dim_z>([](W w, double v) { w.Prezzi()->Setn_dim_z(v); })
            .On<M::get_n_dim_x_originale>([](W w) { return w.Prezzi()->n_dim_x_originale(); })
            .On<M::put_n_dim_x_originale>([](W w, double v) { w.Prezzi()->Setn_dim_x_originale(v); })
            .On<M::get_n_dim_y_originale>([](W w) { return w.Prezzi()->n_dim_y_originale(); })
            .On<M::put_n_dim_y_originale>([](W w, double v) { w.Prezzi()->Setn_dim_y_originale(v); })
            .On<M::get_n_dim_z_originale>([](W w) { return w.Prezzi()->n_dim_z_originale(); })
            .On<M::put_n_dim_z_originale>([](W w, double v) { w.Prezzi()->Setn_dim_z_originale(v); })
            .On<M::get_dt_acquisizione>([](W w) { return w.Prezzi()->dt_acquisizione(); })
            .On<M::put_dt_acquisizione>([](W w, double v) { w.Prezzi()->Setdt_acquisizione(v); })
            .On<M::get_c_scheda>([](W w) { return w.SulListino([](L l) { return l.Scheda(); }); })
            .On<M::get_fg_prezzo_listino_escluso>(
                [](W w) { return w.SulListino([](L l) { return l.fg_prezzo_listino_escluso(); }); })
            .On<M::get_dt_listino_testata>([](W w) { return w.Prezzi()->dt_listino_testata(); })
            .On<M::put_dt_listino_testata>([](W w, double v) { w.Prezzi()->Setdt_listino_testata(v); })
            .On<M::CalcolaDataListino>([](W w) { w.Prezzi()->CalcolaDataListino(); })
            .On<M::CalcolaPrezzoInComposizione>(
                [](W w) { w.Prezzi()->CalcolaPrezzo(tcpvSostituzione, nullptr, false); })
            .On<M::get_fg_tipo_delta_punti>([](W w) { return w.Prezzi()->fg_tipo_delta_punti(); })
            .On<M::put_fg_tipo_delta_punti>([](W w, I v) { w.Prezzi()->Setfg_tipo_delta_punti(v); })
            .On<M::get_fg_tipo_delta_punti_usato>([](W w) { return w.Prezzi()->fg_tipo_delta_punti_usato(); })
            .On<M::get_n_sovrapprezzo_fuori_misura>(
                [](W w) { return w.Prezzi()->n_sovrapprezzo_fuori_misura(); })
            .On<M::put_n_sovrapprezzo_fuori_misura>(
                [](W w, double v) { w.Prezzi()->Setn_sovrapprezzo_fuori_misura(v); })
            .On<M::get_fg_calcolo_in_sostituzione>(
                [](W w) { return w.SulListino([](L l) { return l.fg_calcolo_in_sostituzione(); }); })
            .On<M::get_n_coefficente_listino>([](W w) { return w.Prezzi()->n_coefficente_listino(); })
            .On<M::get_c_sconto_1>([](W w) { return w.Prezzi()->c_sconto_1(); })
            .On<M::get_c_sconto_2>([](W w) { return w.Prezzi()->c_sconto_2(); })
            .On<M::get_c_sconto_3>([](W w) { return w.Prezzi()->c_sconto_3(); })
            .On<M::get_n_cambio_listino>([](W w) { return w.Prezzi()->n_cambio_listino(); })
            .On<M::get_c_formula_arrotondamento>([](W w) { return w.Prezzi()->c_formula_arrotondamento(); });
    return table;
}

// ---------------------------------------------------------------- Tvklistagruppo

Tvklistagruppo::Tvklistagruppo(Target<TKLPrezzoListinoCST> PListino) : FListino(std::move(PListino)) {}

com::ComPtr<ivkgruppoprezzo> Tvklistagruppo::ItemAt(std::int32_t Pn_idx) const {
    const std::shared_ptr<TKLPrezzoListinoCST> listino = FListino.Lock();
    const TKLListaGruppoListinoCombinato& gruppi = listino->GestoreGruppiPrezzi().ElencoGruppiCombinati();
    ControllaIndice(Pn_idx, static_cast<std::size_t>(gruppi.Count()));
    // The next search frees the groups: the group's wrapper holds while the list has freed none.
    const std::uint64_t generazione = gruppi.Generation();
    const TKLGruppoListinoCombinato* gruppo = &gruppi.GetGruppo(Pn_idx);
    return com::MakeObject<Tvkgruppoprezzo>(
        FListino.Inner(listino, gruppo,
                       [&gruppi, generazione] { return gruppi.Generation() == generazione; }),
        FListino);
}

const com::HandlerTable<Tvklistagruppo>& Tvklistagruppo::Handlers() {
    namespace M = ivklistagruppo_members;
    using W = Tvklistagruppo&;
    static const com::HandlerTable<Tvklistagruppo> table =
        com::HandlerTable<Tvklistagruppo>(com::InterfaceTraits<ivklistagruppo>::Desc())
            .On<M::get_Count>([](W w) {
                return static_cast<std::int32_t>(
                    w.FListino.Lock()->GestoreGruppiPrezzi().ElencoGruppiCombinati().Count());
            })
            .On<M::GetGruppo>([](W w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); });
    return table;
}

// ---------------------------------------------------------------- Tvkgruppoprezzo

Tvkgruppoprezzo::Tvkgruppoprezzo(Target<const TKLGruppoListinoCombinato> PGruppo,
                                 Target<TKLPrezzoListinoCST> PListino)
    : FGruppo(std::move(PGruppo)), FListino(std::move(PListino)) {}

double Tvkgruppoprezzo::Valore(bool PSovrapprezzo) const {
    const std::shared_ptr<const TKLGruppoListinoCombinato> gruppo = Gruppo();
    const std::shared_ptr<TKLPrezzoListinoCST> listino = FListino.Lock();
    const TKLGestoreGruppiPrezzi& gestore = listino->GestoreGruppiPrezzi();
    const int32_t modo =
        PSovrapprezzo ? gestore.fg_applica_coefficente_sp() : gestore.fg_applica_coefficente();
    const double valore = PSovrapprezzo ? gruppo->FSovrapprezzo : gruppo->FPrezzo;
    if (gruppo->FTipoGruppo != 1 || (modo != 1 && modo != 3)) return valore;
    double convertito = gestore.n_coefficente_listino() * valore;
    if (modo == 1 && !gestore.FormulaArrotondamento().empty())
        convertito = listino->GetValoreFormulaArrotondamento(gestore.FormulaArrotondamento(), convertito);
    return convertito;
}

const com::HandlerTable<Tvkgruppoprezzo>& Tvkgruppoprezzo::Handlers() {
    namespace M = ivkgruppoprezzo_members;
    using W = Tvkgruppoprezzo&;
    static const com::HandlerTable<Tvkgruppoprezzo> table =
        com::HandlerTable<Tvkgruppoprezzo>(com::InterfaceTraits<ivkgruppoprezzo>::Desc())
            .On<M::get_n_prezzo_listino>([](W w) { return w.Valore(false); })
            .On<M::get_n_sovrapprezzo_listino>([](W w) { return w.Valore(true); })
            .On<M::get_ListaVarianti>([](W w) {
                w.Gruppo();
                return com::ComPtr<ivklistavariante>(com::MakeObject<Tvklistavariante>(w.FGruppo));
            })
            .On<M::get_fg_tipo_gruppo>([](W w) { return w.Gruppo()->FTipoGruppo; })
            .On<M::get_fg_gruppo_percentuale>([](W w) { return w.Gruppo()->FDPercentuale == 1; })
            .On<M::get_fg_escludi_in_calcolo_percentuale>(
                [](W w) { return w.Gruppo()->FEscludiCalcoloPercentuale; })
            .On<M::get_fg_gruppo_sovrapprezzo>([](W w) { return w.Gruppo()->FSovrapprezzo != 0; });
    return table;
}

// ---------------------------------------------------------------- Tvklistavariante

Tvklistavariante::Tvklistavariante(Target<const TKLGruppoListinoCombinato> PGruppo)
    : FGruppo(std::move(PGruppo)) {}

com::ComPtr<ivkvariante> Tvklistavariante::ItemAt(std::int32_t Pn_idx) const {
    const std::shared_ptr<const TKLGruppoListinoCombinato> gruppo = FGruppo.Lock();
    ControllaIndice(Pn_idx, static_cast<std::size_t>(gruppo->FListaVarianti.Count()));
    // The values live and go with their group.
    const TKLGruppoVestizioneListinoCombinato* variante = &gruppo->FListaVarianti.GetVariante(Pn_idx);
    return com::MakeObject<Tvkvariante>(FGruppo.Inner(gruppo, variante));
}

const com::HandlerTable<Tvklistavariante>& Tvklistavariante::Handlers() {
    namespace M = ivklistavariante_members;
    using W = Tvklistavariante&;
    static const com::HandlerTable<Tvklistavariante> table =
        com::HandlerTable<Tvklistavariante>(com::InterfaceTraits<ivklistavariante>::Desc())
            .On<M::get_Count>(
                [](W w) { return static_cast<std::int32_t>(w.FGruppo.Lock()->FListaVarianti.Count()); })
            .On<M::GetVariante>([](W w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); });
    return table;
}

// ---------------------------------------------------------------- Tvkvariante

Tvkvariante::Tvkvariante(Target<const TKLGruppoVestizioneListinoCombinato> PDeltaPunti)
    : FDeltaPunti(std::move(PDeltaPunti)) {}

const com::HandlerTable<Tvkvariante>& Tvkvariante::Handlers() {
    namespace M = ivkvariante_members;
    using W = Tvkvariante&;
    // ds_categoria and ds_valore give the codes: no description is looked up.
    static const com::HandlerTable<Tvkvariante> table =
        com::HandlerTable<Tvkvariante>(com::InterfaceTraits<ivkvariante>::Desc())
            .On<M::get_c_categoria>([](W w) { return w.Variante()->FCategoria; })
            .On<M::get_ds_categoria>([](W w) { return w.Variante()->FCategoria; })
            .On<M::get_c_valore>([](W w) { return w.Variante()->FValore; })
            .On<M::get_ds_valore>([](W w) { return w.Variante()->FValore; })
            .On<M::get_c_valore_scheda>([](W w) { return w.Variante()->FValoreScheda; });
    return table;
}
