#include "automation/TVKKLGestioneDate.h"

#include "automation/TW9comElemento.h"
#include "automation/TW9comGestoreBase.h"
#include "core/KLUtilita.h"
#include "core/TKLGestoreConnessioni.h"
#include "platform/rtl/Format.h"
#include "pricing/TKLGesNomi.h"
#include "pricing/TKLLeadTimeGestore.h"

#include <set>

namespace {

constexpr const char* FineRiga = "\r\n";

} // namespace

TVKKLGestioneDate::TVKKLGestioneDate(TW9comGestoreBase* PGestore, TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni), FGestore(PGestore),
      FGestoreLeadTime(std::make_unique<TKLLeadTimeGestore>(PGestoreConnessioni)) {
    Clear();
}

TVKKLGestioneDate::~TVKKLGestioneDate() = default;

void TVKKLGestioneDate::AddElemento(int32_t Pn_id) {
    const std::shared_ptr<TW9comElemento> elemento = FGestore->ElementToDate(Pn_id);
    if (!elemento) {
        Flog_calcolo += rtl::Format("Id <%d> non trovato", {Pn_id}) + FineRiga;
        return;
    }
    for (const ElementoElencato& presente : FListaElementi)
        if (presente.elemento.lock() == elemento) return;
    FListaElementi.push_back({Pn_id, elemento});
}

void TVKKLGestioneDate::Clear() {
    FListaElementi.clear();
    Fc_cliente = 0;
    Fc_marchio = "*";
    Fdt_partenza = KLData();
    Flog_calcolo.clear();
    Flog_ultimo_calcolo.clear();
}

void TVKKLGestioneDate::Setlog_calcolo(const std::string& Value) {
    Flog_calcolo = Value;
    Flog_ultimo_calcolo.clear();
}

void TVKKLGestioneDate::LiberaElementi(bool PRegole) {
    FListaElementi.clear();
    if (PRegole) FGestoreLeadTime->ClearRegole();
}

void TVKKLGestioneDate::DimenticaDatiLetti() {
    FGestoreLeadTime->ClearRegole();
    FGestoreLeadTime->DimenticaCalendari();
    Fc_magazzino_calcolato = false;
    Fc_magazzino_spedizione = "*";
}

void TVKKLGestioneDate::Setc_cliente(int32_t Value) {
    if (Value != Fc_cliente) Fc_magazzino_calcolato = false;
    Fc_cliente = Value;
}

void TVKKLGestioneDate::Setc_marchio(const std::string& Value) {
    if (Value != Fc_marchio) Fc_magazzino_calcolato = false;
    Fc_marchio = Value;
}

void TVKKLGestioneDate::CalcolaMagazzinoSpedizione() {
    if (Fc_magazzino_calcolato) return;
    TKLGesNomi cliente(FGestoreConnessioni);
    cliente.SetNome(Fc_cliente);
    cliente.Setc_marchio(Fc_marchio);
    std::string zona = "*";
    std::string riga;
    if (cliente.GetZonaSpedizioniMarchio())
        zona = cliente.c_zona_spedizione();
    else
        riga = rtl::Format("Cliente <%s> <%d> non trovato", {Fc_marchio, Fc_cliente}) + FineRiga;
    const std::string magazzino = KLMagazzinoSpedizioneZona(FGestoreConnessioni, zona);
    // Taken only now: a failed read leaves the warehouse to compute, and no line in the log.
    Flog_calcolo += riga;
    Fc_magazzino_spedizione = magazzino;
    Fc_magazzino_calcolato = true;
}

rtl::TDateTime TVKKLGestioneDate::Getdt_consegna() {
    // The log of the previous request's calculation, while it still ends the log, gives way to
    // this one's once it is computed: the problem lines stay, repeated requests do not pile up
    // their logs, and a failed request leaves the log as it was.
    const size_t precedente = Flog_ultimo_calcolo.size();
    size_t posizione = std::string::npos;
    if (precedente != 0 && Flog_calcolo.size() >= precedente &&
        Flog_calcolo.compare(Flog_calcolo.size() - precedente, precedente, Flog_ultimo_calcolo) == 0)
        posizione = Flog_calcolo.size() - precedente;
    // An element freed since it was listed is no longer known: its id is logged as an unknown
    // id's is, and it leaves the list.
    std::vector<std::shared_ptr<TW9comElemento>> elementi;
    elementi.reserve(FListaElementi.size());
    for (auto voce = FListaElementi.begin(); voce != FListaElementi.end();) {
        if (std::shared_ptr<TW9comElemento> elemento = voce->elemento.lock()) {
            elementi.push_back(std::move(elemento));
            ++voce;
        } else {
            Flog_calcolo += rtl::Format("Id <%d> non trovato", {voce->n_id}) + FineRiga;
            voce = FListaElementi.erase(voce);
        }
    }
    CalcolaMagazzinoSpedizione();
    FGestoreLeadTime->LoadRegole();
    TKLListaLeadTimeOrdine ordini;
    for (const std::shared_ptr<TW9comElemento>& elemento : elementi) {
        ordini.push_back(std::make_unique<TKLLeadTimeOrdine>());
        ElaboraElemento(elemento, *ordini.back());
    }
    std::string log = Flog_calcolo;
    if (posizione != std::string::npos) log.erase(posizione, precedente);
    const size_t inizio = log.size();
    const rtl::TDateTime data =
        FGestoreLeadTime->Getdt_consegna(Fc_marchio, Fc_magazzino_spedizione, Fdt_partenza, ordini, log);
    Flog_ultimo_calcolo = log.substr(inizio);
    Flog_calcolo = std::move(log);
    return data;
}

void TVKKLGestioneDate::ElaboraElemento(const std::shared_ptr<TW9comElemento>& PElemento,
                                        TKLLeadTimeOrdine& POrdine) {
    const auto& regole = FGestoreLeadTime->ListaLeadTime();
    std::set<const TW9comElemento*> visti;
    // Depth first, an element before its children, the children in order.
    std::vector<std::shared_ptr<TW9comElemento>> daFare{PElemento};
    while (!daFare.empty()) {
        const std::shared_ptr<TW9comElemento> elemento = std::move(daFare.back());
        daFare.pop_back();
        if (!visti.insert(elemento.get()).second) continue;
        const std::string gruppoRicerca = FGestore->GetArticoloc_gruppo_ricerca(elemento->c_articolo());
        const std::vector<TW9comVoceConsegna> voci = elemento->VociConsegna();
        for (const auto& regola : regole)
            for (const TW9comVoceConsegna& v : voci)
                FGestoreLeadTime->ElaboraItem(
                    POrdine, *regola, elemento->c_articolo_alias(), elemento->c_articolo(), gruppoRicerca,
                    v.c_modello, v.c_categoria, v.c_gruppo_categoria, v.c_valore, v.c_valore_ns, 0, 0, 0);
        TKLListaElemento& figli = elemento->ListaElementiFigli();
        for (int i = figli.Count() - 1; i >= 0; --i)
            daFare.push_back(figli.GetElemento(i));
    }
}
