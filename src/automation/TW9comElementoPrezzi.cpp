// The price of a configured element: alone (CalcolaPrezzo) and with its descendants, composed as
// the rows of one order row (CalcolaPrezziComposizione).
#include "automation/TW9comElemento.h"
#include "automation/TW9comGestoreBase.h"
#include "automation/TW9comPrezzi.h"
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TdmBuffers.h"
#include "dressing/TW9comVestizione.h"
#include "platform/rtl/NumberText.h"
#include "pricing/TKLGestoreSostituzioni.h"

#include <cstdio>
#include <optional>

namespace {

std::string Numero(double PValore) {
    char testo[32];
    std::snprintf(testo, sizeof testo, "%.17g", PValore);
    return testo;
}

// The rows of one composition: a sequence number for each element added, in the order added.
struct Composizione {
    TKLGestoreSostituzioni& motore;
    TW9comElemento& radice;
    bool totaliDaComposizioni;
    int32_t contatore = 0;

    // One row of element E (and its price details); PSequenzaPadre: the parent's sequence
    // number, ignored for the root, whose row names itself as parent.
    void AggiungiRiga(TW9comElemento& E, bool PRadice, int32_t PSequenzaPadre);
    // The rows of the children of PPadre, and of theirs while they compose (flag 1 or 2), each
    // child's row before those of its children.
    void AggiungiFigli(TW9comElemento& PPadre);
};

} // namespace

void Composizione::AggiungiRiga(TW9comElemento& E, bool PRadice, int32_t PSequenzaPadre) {
    const int32_t sequenza = contatore++;
    E.Setn_sequenza_esploso(sequenza);
    TW9comPrezzi& prezzi = E.OBJPrezzi();
    const TKLPrezzoListinoCST& listino = prezzi.Listino();

    CompositionRowInput riga;
    riga.Pn_riga = 1;
    riga.Pn_progressivo = 1;
    riga.Pn_progressivo_riga_padre = 1;
    riga.Pn_sequenza_esploso = sequenza;
    riga.Pn_sequenza_esploso_padre = PRadice ? sequenza : PSequenzaPadre;
    riga.Pn_prezzo_listino = listino.Prezzo();
    riga.Pn_sovrapprezzo_listino = listino.SovraPrezzo();
    riga.Pn_sovrapprezzo_fuori_misura = prezzi.n_sovrapprezzo_fuori_misura();
    riga.Pn_qta_riga = E.n_qta();
    if (PRadice)
        riga.Pfg_riga_in_fattura = totaliDaComposizioni || E.fg_calcolo_prezzo_vendita() != 1 ? 1 : 0;
    else
        riga.Pfg_riga_in_fattura = !totaliDaComposizioni && E.ListaElementiFigli().Count() == 0 &&
                                           radice.fg_calcolo_prezzo_vendita() == 1
                                       ? 1
                                       : 0;
    riga.Pfg_calcolo_prezzo_vendita = E.fg_calcolo_prezzo_vendita();
    riga.Pc_articolo = E.c_articolo();
    riga.Pfg_provenienza = 1;
    riga.Pc_campagna = "*";
    riga.Pc_sconto_1 = riga.Pc_sconto_2 = riga.Pc_sconto_3 = riga.Pc_sconto_4 = riga.Pc_sconto_5 = "*";
    riga.Pfg_prezzo_listino_escluso = listino.fg_prezzo_listino_escluso();
    riga.Pfg_calcolo_in_sostituzione = listino.fg_calcolo_in_sostituzione();
    riga.Pfg_stato_riga = PRadice ? 0 : E.fg_stato();
    motore.AddRiga(riga);

    const auto dettaglio = [&](int32_t tipo, double valore, bool manuale) {
        CompositionDetailInput d;
        d.Pn_riga = 1;
        d.Pn_progressivo = 1;
        d.Pn_sequenza_esploso = sequenza;
        d.Pc_dettaglio_prezzi = "*";
        d.Pfg_tipo = tipo;
        d.Pn_valore = d.Pn_valore_condizione = valore;
        if (manuale) {
            d.Pfg_modificato_manualmente = 1;
            d.Pn_valore_manuale = valore;
        }
        motore.AddDettaglioRiga(d);
    };
    dettaglio(0, listino.Prezzo(), false);
    dettaglio(1, listino.SovraPrezzo(), false);
    if (prezzi.n_sovrapprezzo_fuori_misura() != 0) dettaglio(5, prezzi.n_sovrapprezzo_fuori_misura(), true);
}

void Composizione::AggiungiFigli(TW9comElemento& PPadre) {
    // The value handed down: the sequence number of the parent of the rows being added.
    ForEachDescendant(PPadre, PPadre.n_sequenza_esploso(),
                      [&](const std::shared_ptr<TW9comElemento>& PFiglio,
                          int32_t PSequenzaPadre) -> std::optional<int32_t> {
                          AggiungiRiga(*PFiglio, false, PSequenzaPadre);
                          if (PFiglio->fg_calcolo_prezzo_vendita() != 1 &&
                              PFiglio->fg_calcolo_prezzo_vendita() != 2)
                              return std::nullopt;
                          return PFiglio->n_sequenza_esploso();
                      });
}

bool TW9comElemento::HaComposizione() const {
    return FListaElementiFigli.Count() > 0 || NodoPadreVivo() != nullptr;
}

std::function<bool()> TW9comElemento::TestPrezzi() const {
    return [prezzi = std::weak_ptr<TW9comPrezzi>(FOBJPrezzi)] { return !prezzi.expired(); };
}

std::string TW9comElemento::ChiavePrezzo() const {
    const TKLPrezzoListinoCST& listino = FOBJPrezzi->Listino();
    std::string chiave;
    for (const std::string* testo :
         {&listino.Listino(), &listino.Valuta(), &listino.AreaListino(), &listino.Marchio(), &Fc_listino,
          &Fc_marchio, &Fc_articolo, &Fc_articolo_alias, &Fc_famiglia, &Fc_modello, &Fc_scheda,
          &Fc_articolo_contenitore_listino, &Fc_scheda_contenitore_listino})
        chiave += *testo + '\x1f';
    // The dimensions as CalcolaPrezzo gives them to the price object: a change of one is a change
    // of the price even when the element's sheet code stays (a dressing never computed has none,
    // a child of an explosion keeps its node's until then).
    double x, y, z, xo, yo, zo;
    GetDimensioniVariate(x, y, z);
    GetDimensioniXYZOriginali(xo, yo, zo);
    for (double numero :
         {static_cast<double>(listino.Cliente()), static_cast<double>(Fc_cliente), Fdt_listino,
          static_cast<double>(Ffg_tipo_delta_punti), Fn_qta, FOBJPrezzi->dt_acquisizione(),
          FOBJPrezzi->dt_listino_testata(), FOBJPrezzi->n_sovrapprezzo_fuori_misura(), x, y, z, xo, yo, zo})
        chiave += Numero(numero) + '\x1f';
    // The sheet's values the price takes, however they came (a choice, a value given to the
    // sheet, a node's values).
    if (const TKLListaSchedaTecnicaCategorie* valori = ValuesForPrice())
        for (int i = 0; i < valori->Count(); ++i) {
            const TKLSchedaTecnicaCategorie* v = valori->GetDaIdx(i);
            chiave += v->Categoria() + '\x1e' + v->GruppoCategoria() + '\x1e' + v->Valore() + '\x1f';
        }
    // Children or a parent make the price one of a composition (no customer's rounding), a parent
    // makes the element no root: a change of either, however it came (a child freed with its
    // root object's elements, too), is a change of the price.
    chiave += HaComposizione() ? 'C' : '-';
    chiave += NodoPadreVivo() == nullptr ? 'R' : '-';
    return chiave;
}

const TKLListaSchedaTecnicaCategorie* TW9comElemento::ValuesForPrice() const {
    if (FOBJVestizione) return &FOBJVestizione->SchedaTecnica().SchedaTecnicaCategorie();
    if (FValoriDaNodo) return &FValoriDaNodo->scheda->SchedaTecnicaCategorie();
    return nullptr;
}

bool TW9comElemento::prezzo_calcolato() const {
    // A calculation of the price object since the element's own (the host's, with inputs of its
    // own) left a price in it that is not the element's.
    return Fprezzo_calcolato && FCalcoliPrezzo == FOBJPrezzi->Calcoli() && FChiavePrezzo == ChiavePrezzo();
}

void TW9comElemento::CalcolaPrezzo(const std::string& Pc_articolo_contenitore,
                                   const std::string& Pc_scheda_contenitore, TW9comElemento* PRiga) {
    // 1. and 2. A sheet that could not be brought up to date (after a choice) leaves the price
    // of the old one: it is no longer computed. An article the catalogue does not know is refused
    // before the sheet, which would otherwise be stored for a price that cannot be found.
    try {
        RefuseUnknownArticle();
        AggiornaScheda(Pc_articolo_contenitore, Pc_scheda_contenitore);
    } catch (...) {
        Fprezzo_calcolato = false;
        throw;
    }
    if (prezzo_calcolato()) return;
    Fprezzo_calcolato = false;

    // 3. and 4.
    std::string modello = Fc_modello;
    if (PRiga != nullptr && TW9comPrezzi::ModelloFamigliaDaRiga(*FGestoreConnessioni->KLGesDatiAziendali()))
        modello = PRiga->c_modello();
    double x, y, z, xo, yo, zo;
    GetDimensioniVariate(x, y, z);
    GetDimensioniXYZOriginali(xo, yo, zo);

    // 5. to 8.
    TW9comPrezzi& prezzi = *FOBJPrezzi;
    TKLPrezzoListinoCST& listino = prezzi.Listino();
    TKLdmSchedaTecnica& scheda = listino.KLdmSchedaTecnica();
    prezzi.Init();
    scheda.SetFamiglia(Fc_famiglia);
    listino.SetModello(modello);
    scheda.SetModello(Fc_modello);
    listino.SetArticolo(Fc_articolo);
    listino.SetArticoloAlias(Fc_articolo_alias);
    listino.SetArticoloContenitore(Pc_articolo_contenitore);
    listino.SetSchedaContenitore(Pc_scheda_contenitore);
    prezzi.Setn_dim_x(x);
    prezzi.Setn_dim_y(y);
    prezzi.Setn_dim_z(z);
    prezzi.Setn_dim_x_originale(xo);
    prezzi.Setn_dim_y_originale(yo);
    prezzi.Setn_dim_z_originale(zo);
    listino.SetDataListino(Fdt_listino);
    prezzi.Setfg_tipo_delta_punti(Ffg_tipo_delta_punti);
    const TKLListaSchedaTecnicaCategorie& valori = Vestizione().SchedaTecnica().SchedaTecnicaCategorie();
    for (int i = 0; i < valori.Count(); ++i) {
        const TKLSchedaTecnicaCategorie* v = valori.GetDaIdx(i);
        scheda.SchedaTecnicaCategorie().AddValore(v->Categoria(), v->GruppoCategoria(), v->Valore());
    }

    // 9. to 11.
    const TW9comRigaPrezzo riga{PRiga != nullptr ? PRiga->c_famiglia() : "",
                                PRiga != nullptr ? PRiga->c_modello() : ""};
    // The sheet AggiornaScheda found: the price's sheet of the same content is that one. An
    // element that stands for a stored sheet as it is (one of a warehouse code) is priced on that
    // sheet, whose dimensions may be the article's own sizes, where a sheet of this library holds 0.
    const TKLdmSchedaTecnica& schedaVestizione = Vestizione().SchedaTecnica();
    const TKLdmSchedaTecnica* schedaNota = SchedaDelNodo();
    if (schedaNota == nullptr || schedaNota->GetScheda() != Fc_scheda)
        schedaNota =
            !Fc_scheda.empty() && schedaVestizione.GetScheda() == Fc_scheda ? &schedaVestizione : nullptr;
    prezzi.CalcolaPrezzo(HaComposizione() ? tcpvSostituzione : tcpvNormale,
                         PRiga != nullptr ? &riga : nullptr, NodoPadreVivo() == nullptr, schedaNota);
    FChiavePrezzo = ChiavePrezzo();
    FCalcoliPrezzo = prezzi.Calcoli();
    Fprezzo_calcolato = true;
}

void TW9comElemento::CalcolaPrezziFigli(TW9comElemento* PRiga) {
    const TW9comPrezzi& prezziRadice = *FOBJPrezzi;
    const TKLPrezzoListinoCST& listinoRadice = prezziRadice.Listino();
    // The order row of the children of an element: the row of the element's own, else the element
    // itself when it is priced as an order row (kind 2), else none.
    const auto rigaDeiFigli = [](TW9comElemento* PRigaPadre, TW9comElemento& PPadre) {
        return PRigaPadre == nullptr && PPadre.fg_calcolo_prezzo_vendita() == 2 ? &PPadre : PRigaPadre;
    };
    // The value handed down: the order row the children of an element are priced with.
    ForEachDescendant(*this, rigaDeiFigli(PRiga, *this),
                      [&](const std::shared_ptr<TW9comElemento>& figlio,
                          TW9comElemento* riga) -> std::optional<TW9comElemento*> {
                          // A change of any of these inputs is a change of the child's price inputs: its
                          // price is then not computed (prezzo_calcolato).
                          TW9comPrezzi& prezzi = figlio->OBJPrezzi();
                          TKLPrezzoListinoCST& listino = prezzi.Listino();
                          listino.SetListino(listinoRadice.Listino());
                          listino.SetValuta(listinoRadice.Valuta());
                          listino.SetAreaListino(listinoRadice.AreaListino());
                          listino.SetMarchio(listinoRadice.Marchio());
                          listino.SetCliente(listinoRadice.Cliente());
                          prezzi.Setdt_acquisizione(prezziRadice.dt_acquisizione());
                          prezzi.Setdt_listino_testata(prezziRadice.dt_listino_testata());
                          figlio->TakePriceEraFromRoot(*this);
                          figlio->CalcolaPrezzo(Fc_articolo, Fc_scheda, riga);
                          return rigaDeiFigli(riga, *figlio);
                      });
}

void TW9comElemento::TakePriceEraFromRoot(const TW9comElemento& PRadice) {
    // The root's slot, while it has one: it replaces the child's own (the caller's, or -1), which
    // is kept and comes back when the root's goes back to -1.
    if (PRadice.Ffg_tipo_delta_punti != -1) {
        if (Ffg_tipo_delta_punti != PRadice.Ffg_tipo_delta_punti) {
            if (!FOwnSlotUnderRoot) FOwnSlotUnderRoot = Ffg_tipo_delta_punti;
            Ffg_tipo_delta_punti = PRadice.Ffg_tipo_delta_punti;
        }
    } else if (FOwnSlotUnderRoot) {
        Ffg_tipo_delta_punti = *FOwnSlotUnderRoot;
        FOwnSlotUnderRoot.reset();
    }
    // The root's price-list date, which chooses the slot of the releases: a composition is
    // priced in one era of the list.
    Fdt_listino = PRadice.Fdt_listino;
}

void TW9comElemento::RefuseChildrenExplodedForAnotherQuantity() {
    // The value handed down: the parent of the children visited.
    ForEachDescendant(
        *this, static_cast<const TW9comElemento*>(this),
        [this](const std::shared_ptr<TW9comElemento>& PFiglio,
               const TW9comElemento* PPadre) -> std::optional<const TW9comElemento*> {
            const std::optional<double>& esplosa = PFiglio->FParentQuantityExploded;
            if (esplosa && *esplosa != PPadre->Fn_qta)
                Rifiuta("L'elemento " + std::to_string(PPadre->Fn_id) + " (" + PPadre->Fc_articolo +
                        ") ha la quantita' " + rtl::FloatToStr(PPadre->Fn_qta) +
                        " ma i suoi figli sono di un'esplosione per la quantita' " +
                        rtl::FloatToStr(*esplosa) + ": esplodere di nuovo prima di comporre l'elemento " +
                        std::to_string(Fn_id));
            return PFiglio.get();
        });
}

void TW9comElemento::CalcolaPrezziComposizione() {
    // Children exploded for another quantity than their parent's now are not composed: their
    // quantities would weigh them for the quantity exploded. Refused before anything is priced.
    RefuseChildrenExplodedForAnotherQuantity();
    // 1. and 2. An element of another kind is composed with its price as it is when computed, and
    // priced first, as the caller's CalcolaPrezzo prices it, when not (never, or changed since):
    // a composition holds no root price that is missing or stale.
    TW9comElemento* riga = nullptr;
    if (Ffg_calcolo_prezzo_vendita == 2) {
        // Copies: CalcolaPrezzo stores them as the container.
        const std::string articolo = Fc_articolo;
        const std::string scheda = Fc_scheda;
        CalcolaPrezzo(articolo, scheda, this);
        riga = this;
    } else {
        CalcolaPrezzo("*", "*", nullptr);
    }
    CalcolaPrezziFigli(riga);

    // 3. and 4.
    const TKLPrezzoListinoCST& listino = FOBJPrezzi->Listino();
    int32_t tipo = 0;
    int32_t cifre = 0;
    FGestore->GetArrotondamentoCliente(listino.Marchio(), listino.Cliente(), tipo, cifre);
    const int decimali = FGestoreConnessioni->dmBuffers()->KLNumDecimali(listino.Valuta());
    const std::unique_ptr<TKLGestoreSostituzioni> motore =
        TKLGestoreSostituzioni::CreateCOM(FGestoreConnessioni, decimali, tipo, cifre);
    motore->FChachedUpdates = true;
    motore->Fc_listino = Fc_listino;

    // 5. and 6.
    Composizione composizione{*motore, *this,
                              FGestoreConnessioni->KLGesDatiAziendali()->CalcoloTotaliDaComposizioni};
    composizione.AggiungiRiga(*this, true, 0);
    composizione.AggiungiFigli(*this);
    motore->AggiornaRigheCOM();

    // 7.
    const TKLListaGestoreRigaPerSostituzioni& gruppi = motore->ListaGestoriRighe();
    for (int g = 0; g < gruppi.Count(); ++g)
        for (const TKLRigaPerSostituzioni* r : gruppi.GetRigaDaIdx(g)->FListaRighe)
            if (r->Fn_sequenza_esploso == Fn_sequenza_esploso) {
                Fn_prezzo_listino_composizione = r->Fn_prezzo_listino;
                Fn_sovrapprezzo_listino_composizione = r->Fn_sovrapprezzo_listino;
                Fn_sovrapprezzo_fuori_misura_composizione = r->Fn_sovrapprezzo_fuori_misura;
                return;
            }
}
