#include "core/TKLGestoreTraduzioni.h"

#include <utility>

TKLGestoreTraduzioni::TKLGestoreTraduzioni(TKLGestoreConnessioni* PGestoreConnessioni)
    : TKLGestoreTraduzioniBase(PGestoreConnessioni),
      FTraduzioniValori(std::make_unique<TKLTraduzioniValori>(PGestoreConnessioni, this)),
      FTraduzioniCategorie(std::make_unique<TKLTraduzioniCategorie>(PGestoreConnessioni, this)),
      FTraduzioniArticolo(std::make_unique<TKLTraduzioniArticolo>(PGestoreConnessioni, this)),
      FTraduzioniCausali(std::make_unique<TKLTraduzioniCausali>(PGestoreConnessioni, this)),
      FTraduzioniSconti(std::make_unique<TKLTraduzioniSconti>(PGestoreConnessioni, this)),
      FTraduzioniAllestimento(std::make_unique<TKLTraduzioniAllestimento>(PGestoreConnessioni, this)),
      FTraduzioniAspBene(std::make_unique<TKLTraduzioniAllestimento>(PGestoreConnessioni, this)),
      FTraduzioniConsegna(std::make_unique<TKLTraduzioniConsegna>(PGestoreConnessioni, this)),
      FTraduzioniLinea(std::make_unique<TKLTraduzioniLinea>(PGestoreConnessioni, this)),
      FTraduzioniModoTrasporto(std::make_unique<TKLTraduzioniModoTrasporto>(PGestoreConnessioni, this)),
      FTraduzioniPagamento(std::make_unique<TKLTraduzioniPagamento>(PGestoreConnessioni, this)),
      FTraduzioniSpedizione(std::make_unique<TKLTraduzioniSpedizione>(PGestoreConnessioni, this)),
      FTraduzioniSpesa(std::make_unique<TKLTraduzioniSpesa>(PGestoreConnessioni, this)),
      FTraduzioniTipoCollo(std::make_unique<TKLTraduzioniTipoCollo>(PGestoreConnessioni, this)),
      FTraduzioniArticoloGestionale(
          std::make_unique<TKLTraduzioniArticoloGestionale>(PGestoreConnessioni, this)) {}

TKLGestoreTraduzioni::~TKLGestoreTraduzioni() = default;

void TKLGestoreTraduzioni::Setc_lingua(const std::string& value) {
    if (value == Fc_lingua) return;
    Reset();
    Fc_lingua = value;
}

void TKLGestoreTraduzioni::Reset() {
    FTraduzioniValori->Reset();
    FTraduzioniCategorie->Reset();
    FTraduzioniArticolo->Reset();
    FTraduzioniCausali->Reset();
    FTraduzioniSconti->Reset();
    FTraduzioniAllestimento->Reset();
    FTraduzioniAspBene->Reset();
    FTraduzioniConsegna->Reset();
    FTraduzioniLinea->Reset();
    FTraduzioniModoTrasporto->Reset();
    FTraduzioniPagamento->Reset();
    FTraduzioniSpedizione->Reset();
    FTraduzioniSpesa->Reset();
    FTraduzioniTipoCollo->Reset();
    FTraduzioniArticoloGestionale->Reset();
    for (const auto& e : FTraduzioniTabella)
        e.second->Reset();
}

TKLTraduzioniTabella* TKLGestoreTraduzioni::Tabella(const std::string& PTabella) {
    TKLTraduzioniTabella* t = nullptr;
    if (!FTraduzioniTabella.TryGetValue(PTabella, t)) {
        t = new TKLTraduzioniTabella(FGestoreConnessioni, this, PTabella);
        FTraduzioniTabella.Add(PTabella, t);
    }
    return t;
}

std::string TKLGestoreTraduzioni::GetTraduzione(const std::string& PTabella,
                                                const std::string& PCampo_descrizione,
                                                const std::string& Pc_chiave_1,
                                                const std::string& Pc_chiave_2,
                                                const std::string& PDescrizione) {
    if (PTabella == "art_generali") {
        if (PCampo_descrizione == "ds_aggiuntiva")
            return FTraduzioniArticolo->GetDescrizioneAggiuntivaArticoloTradotto(Pc_chiave_1, PDescrizione);
        if (PCampo_descrizione == "ds_estesa")
            return FTraduzioniArticolo->GetDescrizioneArticoloTradotto(Pc_chiave_1, PDescrizione);
        return PDescrizione;
    }
    if (PTabella == "categorie")
        return FTraduzioniCategorie->GetCategoriaTradotta(Pc_chiave_1, PDescrizione, false);
    if (PTabella == "valori")
        return FTraduzioniValori->GetValoreTradotto(Pc_chiave_1, Pc_chiave_2, PDescrizione, false);
    if (PTabella == "tab_causale_ordine")
        return FTraduzioniCausali->GetCausaleTradotta(Pc_chiave_1, PDescrizione);
    const std::pair<const char*, TKLTraduzioni*> entita[] = {
        {"tab_sconti", FTraduzioniSconti.get()},
        {"tab_allestimenti", FTraduzioniAllestimento.get()},
        {"tab_aspbeni", FTraduzioniAspBene.get()},
        {"tab_consegne", FTraduzioniConsegna.get()},
        {"tab_linea_prodotto", FTraduzioniLinea.get()},
        {"tab_linea_vendita", FTraduzioniLinea.get()},
        {"tab_modo_trasporto", FTraduzioniModoTrasporto.get()},
        {"tab_pagamenti", FTraduzioniPagamento.get()},
        {"tab_spedizioni", FTraduzioniSpedizione.get()},
        {"tab_spese", FTraduzioniSpesa.get()},
        {"tab_tipo_collo", FTraduzioniTipoCollo.get()},
    };
    for (const auto& [tabella, cache] : entita)
        if (PTabella == tabella) return cache->GetTraduzione(Pc_chiave_1, PDescrizione);
    if (PTabella == "art_gestionali")
        return FTraduzioniArticoloGestionale->GetTraduzione(ManagementArticleKey(Pc_chiave_1, Pc_chiave_2),
                                                            PDescrizione);

    TKLTraduzioniTabella* t = Tabella(PTabella);
    if (PCampo_descrizione == t->Fcampo_ds_chiave_lingua) return t->GetTraduzione(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_abbr_chiave_lingua)
        return t->GetTraduzioneAbbr(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_1) return t->GetTraduzioneCampo1(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_2) return t->GetTraduzioneCampo2(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_3) return t->GetTraduzioneCampo3(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_4) return t->GetTraduzioneCampo4(Pc_chiave_1, PDescrizione);
    return PDescrizione;
}
