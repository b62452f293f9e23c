#include "dressing/TKLIncEscGriglieVestizione.h"

#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "core/KLAPPENV.h"
#include "core/KLMessaggio.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "core/tstringlistW9.h"
#include "dressing/TKLIncEscVariante.h"
#include "dressing/TVskElementoVariabili.h"
#include "dressing/TW9comGestoreRegoleRiga.h"
#include "dressing/TW9comGruppoVestizioneDA.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t CaratteriPerCodice = 10;

// The byte length of the first `caratteri` UTF-8 characters of text (all of it when shorter).
std::size_t LunghezzaCaratteri(std::string_view testo, std::size_t caratteri) {
    std::size_t i = 0;
    for (; i < testo.size() && caratteri > 0; --caratteri) {
        ++i;
        while (i < testo.size() && (static_cast<unsigned char>(testo[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

bool Qualsiasi(const std::string& Pcodice) {
    return Pcodice.size() == 1 && Pcodice[0] == '*';
}

// Codes compared exactly; the last characters differ first in most codes that differ.
inline bool Uguale(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           (a.empty() || (a.back() == b.back() && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

bool Inclusione(const TKLIncEscCategoria& R) {
    return R.Riga().fg_inclus_esclus == 1;
}

// In a record step a row gives "included" only when it is an exclusion row proper (0).
bool Esclusione(const TKLIncEscCategoria& R) {
    return R.Riga().fg_inclus_esclus == 0;
}

bool InLista(const tstringlistW9& PLista, const std::string& Pcodice) {
    return PLista.IndexOf(Pcodice) >= 0;
}

// Records of one evaluation by rule kind, in the order the kinds were first met.
template <class Record> class RecordPerTipo {
public:
    explicit RecordPerTipo(std::size_t Pn_tipi) : FPosizione(Pn_tipi, -1) { FRecord.reserve(Pn_tipi); }
    Record& Di(int32_t Pn_tipo) {
        const auto tipo = static_cast<std::size_t>(Pn_tipo);
        if (tipo >= FPosizione.size()) FPosizione.resize(tipo + 1, -1);
        int& posizione = FPosizione[tipo];
        if (posizione < 0) {
            posizione = static_cast<int>(FRecord.size());
            FRecord.emplace_back();
        }
        return FRecord[static_cast<std::size_t>(posizione)];
    }
    typename std::vector<Record>::iterator begin() { return FRecord.begin(); }
    typename std::vector<Record>::iterator end() { return FRecord.end(); }

private:
    std::vector<int> FPosizione;
    std::vector<Record> FRecord;
};

std::string DataChiave(rtl::TDateTime PData) {
    int anno = 0, mese = 0, giorno = 0, ore = 0, minuti = 0, secondi = 0, millesimi = 0;
    rtl::DecodeDate(PData, anno, mese, giorno);
    rtl::DecodeTime(PData, ore, minuti, secondi, millesimi);
    return rtl::Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d:%.3d",
                       {anno, mese, giorno, ore, minuti, secondi, millesimi});
}

} // namespace

// ---------------------------------------------------------------- rule row

TKLIncEscCategoria::TKLIncEscCategoria(TKLGestoreConnessioni* PGestoreConnessioni,
                                       TW9comGestoreRegoleRiga* PGestoreRegoleRiga, int32_t Pn_regola,
                                       int32_t Pn_tipo, const DressingRuleRecord& PRiga)
    : TObjectW9MTest(PGestoreConnessioni), FGestoreRegoleRiga(PGestoreRegoleRiga), Fn_regola(Pn_regola),
      Fn_tipo(Pn_tipo), FRiga(PRiga),
      FQualsiasiValoreSecondario(std::all_of(PRiga.c_valori.begin(), PRiga.c_valori.end(), Qualsiasi)) {
    // The value list: consecutive slots of 10 characters, each without its trailing blanks
    // (a blank slot holds no code).
    std::string_view resto(FRiga.elenco_valori);
    while (!resto.empty()) {
        const std::size_t lunghezza = LunghezzaCaratteri(resto, CaratteriPerCodice);
        std::string codice = rtl::TrimRight(resto.substr(0, lunghezza));
        resto.remove_prefix(lunghezza);
        if (codice.empty()) continue;
        if (!FElencovalori.insert(codice).second)
            throw rtl::EListError("Duplicates not allowed: value '" + codice +
                                  "' twice in the value list of rule row " + std::to_string(FRiga.n_id));
    }
}

TKLIncEscCategoria::~TKLIncEscCategoria() = default;

const TKLIncEscElencoVarianti* TKLIncEscCategoria::Condizioni() const {
    if (!FCondizioniLette) {
        if (FGestoreRegoleRiga != nullptr) {
            FCondizioni = FGestoreRegoleRiga->GetCondizioniRegola(FRiga.n_id, FRiga.n_vars);
        } else if (FRiga.n_vars <= 0) {
            FCondizioni = std::make_shared<const TKLIncEscElencoVarianti>();
        }
        FCondizioniLette = true;
    }
    return FCondizioni.get();
}

bool TKLIncEscCategoria::ValoriSecondari(const TKLValoriSecondari& Valori) const {
    if (!Qualsiasi(FRiga.c_valore)) return false;
    if (FQualsiasiValoreSecondario) return true;
    for (std::size_t i = 0; i < Valori.size(); ++i)
        if (!Qualsiasi(FRiga.c_valori[i]) && !Uguale(FRiga.c_valori[i], Valori[i])) return false;
    return true;
}

bool TKLIncEscCategoria::SuCategoria(const std::string& Categoria, const std::string& Gruppo) const {
    return Uguale(FRiga.c_categoria, Categoria) ||
           (Qualsiasi(FRiga.c_categoria) && Uguale(FRiga.c_gruppo_categoria, Gruppo));
}

bool TKLIncEscCategoria::RegolaRiguardaValore(const std::string& Categoria, const std::string& Valore,
                                              const std::string& ValoreNonS, const std::string& Gruppo,
                                              const TKLValoriSecondari& Valori) const {
    const bool bersaglio =
        (Uguale(FRiga.c_categoria, Categoria) || Qualsiasi(FRiga.c_categoria)) &&
        Uguale(FRiga.c_gruppo_categoria, Gruppo) &&
        (Uguale(FRiga.c_valore, Valore) || Uguale(FRiga.c_valore, ValoreNonS) || ValoriSecondari(Valori));
    if (bersaglio) {
        if (FElencovalori.empty()) return FRiga.fg_elenco_valori_incluso == 1;
        const bool elencato = FElencovalori.count(Valore) != 0 ||
                              (ValoreNonS != Valore && FElencovalori.count(ValoreNonS) != 0);
        return elencato ? FRiga.fg_elenco_valori_incluso == 1 : FRiga.fg_elenco_valori_incluso == 0;
    }
    return FRiga.fg_elenco_valori_incluso == 0 && SuCategoria(Categoria, Gruppo);
}

bool TKLIncEscCategoria::RegolaGVARiguardaValore(const std::string& Categoria, const std::string& Valore,
                                                 const std::string& Gruppo,
                                                 const TKLValoriSecondari& Valori) const {
    const bool bersaglio = (Uguale(FRiga.c_categoria, Categoria) || Qualsiasi(FRiga.c_categoria)) &&
                           Uguale(FRiga.c_gruppo_categoria, Gruppo) &&
                           (Uguale(FRiga.c_valore, Valore) || ValoriSecondari(Valori));
    if (bersaglio) {
        if (FElencovalori.empty()) return FRiga.fg_elenco_valori_incluso == 1;
        return FElencovalori.count(Valore) != 0 ? FRiga.fg_elenco_valori_incluso == 1
                                                : FRiga.fg_elenco_valori_incluso == 0;
    }
    return FRiga.fg_elenco_valori_incluso == 0 && SuCategoria(Categoria, Gruppo);
}

// ---------------------------------------------------------------- switch-off record

TKLIncEscRegolaEsclusa::TKLIncEscRegolaEsclusa(const DressingRuleRecord& PRiga)
    : Fn_id_regola(PRiga.n_id), Fc_gruppo_vestizione(PRiga.c_gruppo_vestizione),
      Fc_famiglia_contenitore(PRiga.c_famiglia_contenitore),
      Fc_modello_contenitore(PRiga.c_modello_contenitore),
      Fc_griglia_varianti_contenitore(PRiga.c_griglia_varianti_contenitore),
      Fc_gruppo_vestizione_contenitore(PRiga.c_gruppo_vestizione_contenitore),
      Fc_articolo_contenitore(PRiga.c_articolo_contenitore) {}

// ---------------------------------------------------------------- lists and indexes

void TKLIncEscElencoRegole::Sort() {
    std::stable_sort(FRegole.begin(), FRegole.end(), TCompareIncEscGVARegola());
}

void TKLGestioneIncEscGVARegole::Add(TKLIncEscCategoria* PRegola) {
    const DressingRuleRecord& riga = PRegola->Riga();
    if (Qualsiasi(riga.c_valore))
        FQualsiasiValore.push_back(PRegola);
    else
        FPerValore[riga.c_valore].push_back(PRegola);
    if (riga.fg_elenco_valori_incluso == 0) FAltriValori.push_back(PRegola);
}

void TKLGestioneIncEscGVARegole::Candidati(const std::string& Valore, const std::string& ValoreNonS,
                                           std::vector<TKLIncEscCategoria*>& PCandidati) const {
    PCandidati.clear();
    PCandidati.insert(PCandidati.end(), FQualsiasiValore.begin(), FQualsiasiValore.end());
    PCandidati.insert(PCandidati.end(), FAltriValori.begin(), FAltriValori.end());
    for (const std::string* codice : {&Valore, &ValoreNonS}) {
        if (codice == &ValoreNonS && ValoreNonS == Valore) break;
        const auto trovato = FPerValore.find(*codice);
        if (trovato != FPerValore.end())
            PCandidati.insert(PCandidati.end(), trovato->second.begin(), trovato->second.end());
    }
    std::sort(PCandidati.begin(), PCandidati.end(), TCompareIncEscGVARegola());
    PCandidati.erase(std::unique(PCandidati.begin(), PCandidati.end()), PCandidati.end());
}

const TKLIncEscGVACategoria* TKLIncEscGVACategoriaElencoRegole::Cerca(const std::string& PChiave) const {
    const auto trovato = FVoci.find(PChiave);
    return trovato == FVoci.end() ? nullptr : trovato->second.get();
}

TKLIncEscGVACategoria& TKLIncEscGVACategoriaElencoRegole::Voce(const std::string& PChiave) {
    auto& voce = FVoci[PChiave];
    if (!voce) voce = std::make_unique<TKLIncEscGVACategoria>();
    return *voce;
}

void TKLIncEscGVACategoriaElencoRegole::Clear() {
    FVoci.clear();
    Esistono.fill(false);
}

const TKLIncEscElencoRegole* TKLGestioneIncEscRegoleTesta::Cerca(const std::string& PChiave) const {
    const auto trovato = FPerChiave.find(PChiave);
    return trovato == FPerChiave.end() ? nullptr : &trovato->second;
}

void TKLGestioneIncEscRegoleTesta::Add(TKLIncEscCategoria* PRegola) {
    const DressingRuleRecord& riga = PRegola->Riga();
    if (Qualsiasi(riga.c_categoria) && Qualsiasi(riga.c_gruppo_categoria))
        FQualsiasiCategoria.Add(PRegola);
    else
        FPerChiave[riga.c_categoria + "-" + riga.c_gruppo_categoria].Add(PRegola);
}

void TKLGestioneIncEscRegoleTesta::Clear() {
    FPerChiave.clear();
    FQualsiasiCategoria.Clear();
}

const TKLIncEscRegoleCATOBB* TKLIncEscElencoRegoleCATOBB::Cerca(const std::string& Pc_categoria) const {
    const auto trovato = FVoci.find(Pc_categoria);
    return trovato == FVoci.end() ? nullptr : trovato->second.get();
}

TKLIncEscRegoleCATOBB& TKLIncEscElencoRegoleCATOBB::Voce(const std::string& Pc_categoria) {
    auto& voce = FVoci[Pc_categoria];
    if (!voce) voce = std::make_unique<TKLIncEscRegoleCATOBB>();
    return *voce;
}

// ---------------------------------------------------------------- grid: loading

struct TKLIncEscGriglieVestizione::Situazione {
    Situazione(const TKLListaSchedaTecnicaCategorie* PListaVarianti,
               const tstringlistW9* PListaGruppiVestizione, const TVskElementoVariabili* PVariabili,
               const TKLIncEscRegoleEscluse* PListaRegoleEscluse, double Pn_dim_x, double Pn_dim_y,
               double Pn_dim_z, std::string PLingua)
        : condizioni(PListaVarianti, nullptr, Pn_dim_x, Pn_dim_y, Pn_dim_z, PVariabili, std::move(PLingua)),
          gruppi(PListaGruppiVestizione), escluse(PListaRegoleEscluse) {}
    // What conditions read; its container is the one the rules are judged for.
    TKLIncEscSituazione condizioni;
    const tstringlistW9* gruppi;
    const TKLIncEscRegoleEscluse* escluse;
};

TKLIncEscGriglieVestizione::TKLIncEscGriglieVestizione(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TKLIncEscGriglieVestizione::~TKLIncEscGriglieVestizione() = default;

void TKLIncEscGriglieVestizione::Svuota() {
    FElencoINCESC.Clear();
    FIndiceINCESC.Clear();
    FProprieta.Clear();
    FCATOBB.Clear();
    FRegoleEscluse.Clear();
    FListaRegoleEscluseTotali.clear();
    FRegole.clear();
    FTipiRegola.clear();
    FIndiceTipi.clear();
}

void TKLIncEscGriglieVestizione::SetChiavi(
    const std::string& Canale, const std::string& Listino, const std::string& Griglia,
    const std::string& Famiglia, const std::string& Modello, const std::string& Articolo,
    const std::string& ArticoloAlias, rtl::TDateTime PDtListino, rtl::TDateTime Pdt_oggi,
    int32_t Pfg_tipo_reperimento, TW9comGestoreRegoleRiga* PGestoreRegoleRiga, int32_t Pfg_proprieta_contesto,
    const std::string& Ptb_gruppo, const std::string& Ptb_famiglia_contenitore,
    const std::string& Ptb_modello_contenitore, const std::string& Ptb_griglia_varianti_contenitore,
    const std::string& Ptb_articolo_contenitore, const std::string& Ptb_gruppo_contenitore,
    const std::string& Ptb_categorie, const std::string& Ptb_gruppi_categorie) {
    std::vector<DressingRuleRecord> righe;
    {
        Tw9comRegoleVestizioneDA lettore(FGestoreConnessioni->ConnessionePrimaria());
        lettore.LoadDati(Famiglia, Modello, Griglia, Canale, Listino, Articolo, ArticoloAlias,
                         Pfg_tipo_reperimento, Pfg_proprieta_contesto, Ptb_gruppo, Ptb_famiglia_contenitore,
                         Ptb_modello_contenitore, Ptb_griglia_varianti_contenitore, Ptb_articolo_contenitore,
                         Ptb_gruppo_contenitore, Ptb_categorie, Ptb_gruppi_categorie);
        TQueryW9& query = *lettore.Query();
        query.Open();
        righe.reserve(static_cast<std::size_t>(query.RecordCount()));
        for (query.First(); !query.Eof(); query.Next())
            righe.push_back(lettore.Record());
        query.Close();
    }
    CaricaRighe(Griglia, Famiglia, Modello, Articolo, ArticoloAlias, Listino, PDtListino, Pdt_oggi,
                PGestoreRegoleRiga, righe);
}

void TKLIncEscGriglieVestizione::CaricaRighe(const std::string& Griglia, const std::string& Famiglia,
                                             const std::string& Modello, const std::string& Articolo,
                                             const std::string& ArticoloAlias, const std::string& Listino,
                                             rtl::TDateTime PDtListino, rtl::TDateTime Pdt_oggi,
                                             TW9comGestoreRegoleRiga* PGestoreRegoleRiga,
                                             const std::vector<DressingRuleRecord>& PRighe) {
    FGriglia = Griglia;
    FFamiglia = Famiglia;
    FModello = Modello;
    FArticolo = Articolo;
    FArticoloAlias = ArticoloAlias;
    FListino = Listino;
    FDtListino = PDtListino;
    Carica(PRighe, Pdt_oggi, PGestoreRegoleRiga);
}

void TKLIncEscGriglieVestizione::Carica(const std::vector<DressingRuleRecord>& PRighe,
                                        rtl::TDateTime Pdt_oggi,
                                        TW9comGestoreRegoleRiga* PGestoreRegoleRiga) {
    Svuota();
    try {
        FRegole.reserve(PRighe.size());
        for (const DressingRuleRecord& riga : PRighe) {
            if (riga.dt_inizio_validita && *riga.dt_inizio_validita > Pdt_oggi) continue;
            if (riga.dt_fine_validita && *riga.dt_fine_validita < Pdt_oggi) continue;
            if (riga.fg_not == 1) {
                const bool perArticolo = Qualsiasi(riga.c_articolo) || riga.c_articolo == FArticolo ||
                                         riga.c_articolo == FArticoloAlias;
                if (!perArticolo) continue;
                FListaRegoleEscluseTotali.push_back(std::make_unique<TKLIncEscRegolaEsclusa>(riga));
                if (!FRegoleEscluse.ContainsKey(riga.n_id))
                    FRegoleEscluse.Add(riga.n_id, FListaRegoleEscluseTotali.back().get());
                continue;
            }
            AggiungiRiga(riga, PGestoreRegoleRiga);
        }
    } catch (...) {
        Svuota();
        throw;
    }
}

int32_t TKLIncEscGriglieVestizione::TipoRegola(const std::string& Pc_tipo_regola) {
    const auto [voce, nuovo] = FIndiceTipi.emplace(Pc_tipo_regola, static_cast<int32_t>(FTipiRegola.size()));
    if (nuovo) FTipiRegola.push_back(Pc_tipo_regola);
    return voce->second;
}

void TKLIncEscGriglieVestizione::AggiungiRiga(const DressingRuleRecord& PRiga,
                                              TW9comGestoreRegoleRiga* PGestoreRegoleRiga) {
    const int32_t tipo = TipoRegola(PRiga.c_tipo_regola);
    FRegole.push_back(std::make_unique<TKLIncEscCategoria>(
        FGestoreConnessioni, PGestoreRegoleRiga, static_cast<int32_t>(FRegole.size()) + 1, tipo, PRiga));
    TKLIncEscCategoria* regola = FRegole.back().get();
    if (PRiga.n_vars > 0 && PGestoreRegoleRiga != nullptr) PGestoreRegoleRiga->RegistraRegolaRiga(PRiga.n_id);

    // INCESC rows whatever their article: their article scope is judged at evaluation.
    if (PRiga.fg_su_inclus_esclus == 1) {
        FElencoINCESC.Add(regola);
        FIndiceINCESC.Add(regola);
    }
    const bool perArticolo =
        Qualsiasi(PRiga.c_articolo) || PRiga.c_articolo == FArticolo || PRiga.c_articolo == FArticoloAlias;
    if (!perArticolo) return;

    using G = TKLIncEscGVACategoria;
    const struct {
        int32_t flag;
        G::Tipo tipo;
    } proprieta[] = {{PRiga.fg_su_opzione_standard, G::VALSTD},
                     {PRiga.fg_su_fuori_linea_commerciale, G::LINCOM},
                     {PRiga.fg_su_ord_valore, G::ORDVAL},
                     {PRiga.fg_su_ord_categoria, G::ORDCAT},
                     {PRiga.fg_su_stato_variante, G::STAVAR}};
    for (const auto& p : proprieta) {
        if (p.flag != 1) continue;
        const std::string chiave =
            Qualsiasi(PRiga.c_categoria) ? "G" + PRiga.c_gruppo_categoria : "C" + PRiga.c_categoria;
        G& voce = FProprieta.Voce(chiave);
        voce.Elenco(p.tipo).Add(regola);
        if (p.tipo == G::LINCOM || p.tipo == G::STAVAR) voce.Indice(p.tipo).Add(regola);
        if (p.tipo != G::ORDCAT) FProprieta.Esistono[p.tipo] = true;
    }
    if (PRiga.fg_su_non_obbligatorio == 1) FCATOBB.Voce(PRiga.c_categoria).Regole.Add(regola);
}

// ---------------------------------------------------------------- grid: selection

void TKLIncEscGriglieVestizione::SetRegoleINCESC(TKLIncEscElencoRegole& PListaRegoleArticolo,
                                                 TKLIncEscElencoRegole& PListaRegoleArticoloNeutro,
                                                 const std::string& Pc_categoria,
                                                 const std::string& Pc_gruppo_categoria) const {
    const auto aggiungi = [&](const TKLIncEscElencoRegole& PRegole) {
        for (TKLIncEscCategoria* regola : PRegole) {
            if (Qualsiasi(regola->Riga().c_articolo))
                PListaRegoleArticoloNeutro.Add(regola);
            else
                PListaRegoleArticolo.Add(regola);
        }
    };
    aggiungi(FIndiceINCESC.QualsiasiCategoria());
    if (const auto* regole = FIndiceINCESC.Cerca(Pc_categoria + "-" + Pc_gruppo_categoria)) aggiungi(*regole);
    if (const auto* regole = FIndiceINCESC.Cerca("*-" + Pc_gruppo_categoria)) aggiungi(*regole);
}

void TKLIncEscGriglieVestizione::SetRegoleGVA(TKLIncEscGVACategoria::Tipo PTipo,
                                              TKLIncEscElencoRegole& PListaRegole,
                                              const std::string& Categoria, const std::string& Valore,
                                              const std::string& ValoreNonS, const std::string& Gruppo,
                                              const TKLValoriSecondari& Valori) const {
    if (!FProprieta.Esistono[PTipo] || FProprieta.Count() == 0) return;
    const auto riguarda = [&](const TKLIncEscCategoria* R) {
        return R->RegolaGVARiguardaValore(Categoria, Valore, Gruppo, Valori) ||
               R->RegolaGVARiguardaValore(Categoria, ValoreNonS, Gruppo, Valori);
    };
    std::vector<TKLIncEscCategoria*> candidati;
    for (const std::string& chiave : {"G" + Gruppo, "C" + Categoria}) {
        const TKLIncEscGVACategoria* voce = FProprieta.Cerca(chiave);
        if (voce == nullptr) continue;
        const TKLIncEscGVAElencoRegola& elenco = voce->Elenco(PTipo);
        if ((PTipo == TKLIncEscGVACategoria::LINCOM || PTipo == TKLIncEscGVACategoria::STAVAR) &&
            elenco.Count() > 5) {
            voce->Indice(PTipo).Candidati(Valore, ValoreNonS, candidati);
            for (TKLIncEscCategoria* R : candidati)
                if (riguarda(R)) PListaRegole.Add(R);
        } else {
            for (TKLIncEscCategoria* R : elenco)
                if (riguarda(R)) PListaRegole.Add(R);
        }
    }
    if (PListaRegole.Count() > 1) PListaRegole.Sort();
}

void TKLIncEscGriglieVestizione::SetRegoleLINCOM(TKLIncEscElencoRegole& PListaRegole,
                                                 const std::string& Categoria, const std::string& Valore,
                                                 const std::string& ValoreNonS, const std::string& Gruppo,
                                                 const TKLValoriSecondari& Valori) const {
    SetRegoleGVA(TKLIncEscGVACategoria::LINCOM, PListaRegole, Categoria, Valore, ValoreNonS, Gruppo, Valori);
}

void TKLIncEscGriglieVestizione::SetRegoleORDVAL(TKLIncEscElencoRegole& PListaRegole,
                                                 const std::string& Categoria, const std::string& Valore,
                                                 const std::string& ValoreNonS, const std::string& Gruppo,
                                                 const TKLValoriSecondari& Valori) const {
    SetRegoleGVA(TKLIncEscGVACategoria::ORDVAL, PListaRegole, Categoria, Valore, ValoreNonS, Gruppo, Valori);
}

void TKLIncEscGriglieVestizione::SetRegoleSTAVAR(TKLIncEscElencoRegole& PListaRegole,
                                                 const std::string& Categoria, const std::string& Valore,
                                                 const std::string& ValoreNonS, const std::string& Gruppo,
                                                 const TKLValoriSecondari& Valori) const {
    SetRegoleGVA(TKLIncEscGVACategoria::STAVAR, PListaRegole, Categoria, Valore, ValoreNonS, Gruppo, Valori);
}

void TKLIncEscGriglieVestizione::SetRegoleVALSTD(TKLIncEscElencoRegole& PListaRegole,
                                                 const std::string& Categoria, const std::string& Valore,
                                                 const std::string& ValoreNonS, const std::string& Gruppo,
                                                 const TKLValoriSecondari& Valori) const {
    SetRegoleGVA(TKLIncEscGVACategoria::VALSTD, PListaRegole, Categoria, Valore, ValoreNonS, Gruppo, Valori);
}

// ---------------------------------------------------------------- grid: scopes

std::string TKLIncEscGriglieVestizione::Lingua() const {
    if (FGestoreConnessioni != nullptr && FGestoreConnessioni->KLGesAPPENV() != nullptr)
        return FGestoreConnessioni->KLGesAPPENV()->LinguaMessaggi();
    return KLLinguaCompilata;
}

bool TKLIncEscGriglieVestizione::CondizioniVerificate(const TKLIncEscCategoria& R,
                                                      const Situazione& s) const {
    const TKLIncEscElencoVarianti* condizioni = R.Condizioni();
    if (condizioni == nullptr) return false;
    return VerificaCondizioni(*condizioni, s.condizioni);
}

// The commercial-line form: without sheet values a row without conditions holds.
bool TKLIncEscGriglieVestizione::CondizioniVerificateOSenza(const TKLIncEscCategoria& R,
                                                            const Situazione& s) const {
    if (s.condizioni.Varianti == nullptr) return R.Riga().n_vars <= 0;
    return CondizioniVerificate(R, s);
}

namespace {

bool Spenta(const TKLIncEscCategoria& R, const TKLIncEscRegoleEscluse* escluse) {
    return escluse != nullptr && escluse->Count() > 0 && escluse->ContainsKey(R.n_id_regola());
}

bool ArticoloContenitoreInAmbito(const DressingRuleRecord& r, const TW9ComContenitore& c) {
    if (r.fg_articolo_contenitore != 1)
        return Qualsiasi(r.c_articolo_contenitore) || r.c_articolo_contenitore == c.c_articolo() ||
               r.c_articolo_contenitore == c.c_articolo_alias();
    return !Qualsiasi(r.c_articolo_contenitore) && r.c_articolo_contenitore != c.c_articolo() &&
           r.c_articolo_contenitore != c.c_articolo_alias();
}

bool GruppoContenitoreInAmbito(const DressingRuleRecord& r, const TW9ComContenitore& c) {
    if (Qualsiasi(r.c_gruppo_vestizione_contenitore)) return true;
    const bool presente = InLista(c.ListaGruppiVestizione(), r.c_gruppo_vestizione_contenitore);
    return r.fg_gruppo_contenitore == 1 ? !presente : presente;
}

} // namespace

bool TKLIncEscGriglieVestizione::InAmbitoContenitore(const TKLIncEscCategoria& R, const Situazione& s) const {
    const DressingRuleRecord& r = R.Riga();
    if (s.condizioni.Contenitore != nullptr) {
        const TW9ComContenitore& c = *s.condizioni.Contenitore;
        if (r.fg_proprieta_contesto == 1) {
            if (!Qualsiasi(r.c_famiglia_contenitore) && r.c_famiglia_contenitore != c.c_famiglia())
                return false;
            if (!Qualsiasi(r.c_modello_contenitore) && r.c_modello_contenitore != c.c_modello()) return false;
            if (!Qualsiasi(r.c_griglia_varianti_contenitore) &&
                r.c_griglia_varianti_contenitore != c.c_griglia_varianti)
                return false;
        } else if (r.fg_proprieta_contesto != 0) {
            return false;
        }
        if (!ArticoloContenitoreInAmbito(r, c) || !GruppoContenitoreInAmbito(r, c)) return false;
    } else if (r.fg_proprieta_contesto != 0) {
        return false;
    }
    return !Spenta(R, s.escluse);
}

bool TKLIncEscGriglieVestizione::InAmbitoContenitorePer(const TKLIncEscCategoria& R, const Situazione& s,
                                                        ProvaContenitore prova) const {
    if (s.condizioni.Contenitore != nullptr) {
        if (!prova(R.Riga(), *s.condizioni.Contenitore)) return false;
    } else if (R.Riga().fg_proprieta_contesto != 0) {
        return false;
    }
    return !Spenta(R, s.escluse);
}

bool TKLIncEscGriglieVestizione::InAmbitoArticoloContenitore(const TKLIncEscCategoria& R,
                                                             const Situazione& s) const {
    return InAmbitoContenitorePer(R, s, &ArticoloContenitoreInAmbito);
}

bool TKLIncEscGriglieVestizione::InAmbitoGruppoContenitore(const TKLIncEscCategoria& R,
                                                           const Situazione& s) const {
    return InAmbitoContenitorePer(R, s, &GruppoContenitoreInAmbito);
}

bool TKLIncEscGriglieVestizione::InAmbitoGruppo(const TKLIncEscCategoria& R, const Situazione& s) const {
    const DressingRuleRecord& r = R.Riga();
    if (Qualsiasi(r.c_gruppo_vestizione)) return true;
    if (s.gruppi == nullptr) return r.fg_gruppo == 1;
    const bool presente = InLista(*s.gruppi, r.c_gruppo_vestizione);
    return r.fg_gruppo == 1 ? !presente : presente;
}

bool TKLIncEscGriglieVestizione::PerArticolo(const TKLIncEscCategoria& R, const Situazione& s) const {
    const DressingRuleRecord& r = R.Riga();
    static const std::string nessuno = "*";
    const std::string& articoloContenitore =
        s.condizioni.Contenitore != nullptr ? s.condizioni.Contenitore->c_articolo() : nessuno;
    if (Uguale(r.c_articolo, FArticolo) && !Qualsiasi(FArticolo) && r.fg_articolo != 1) return true;
    if (Uguale(r.c_articolo_contenitore, articoloContenitore) && !Qualsiasi(articoloContenitore) &&
        r.fg_articolo_contenitore != 1)
        return true;
    if (!Qualsiasi(r.c_articolo) && !Uguale(r.c_articolo, FArticolo) && r.fg_articolo == 1) return true;
    return !Qualsiasi(r.c_articolo_contenitore) && !Uguale(r.c_articolo_contenitore, articoloContenitore) &&
           r.fg_articolo_contenitore == 1;
}

bool TKLIncEscGriglieVestizione::PerAltroArticolo(const TKLIncEscCategoria& R, const Situazione& s) const {
    const DressingRuleRecord& r = R.Riga();
    if (!Qualsiasi(r.c_articolo) && !Uguale(r.c_articolo, FArticolo) && r.fg_articolo != 1) return true;
    return s.condizioni.Contenitore != nullptr && !Qualsiasi(r.c_articolo_contenitore) &&
           r.c_articolo_contenitore != s.condizioni.Contenitore->c_articolo() &&
           r.fg_articolo_contenitore != 1;
}

// ---------------------------------------------------------------- grid: inclusion

bool TKLIncEscGriglieVestizione::VerificaRegoleVariante(
    const TKLIncEscElencoRegole& PListaRegoleArticolo,
    const TKLIncEscElencoRegole& PListaRegoleArticoloNeutro, const Situazione& s,
    const std::string& Categoria, const std::string& Valore, const std::string& ValoreNonS,
    const std::string& Gruppo, const TKLValoriSecondari& Valori, const TKLIncEscCategoria*& POBJRegolaDebug,
    const TKLIncEscCategoria*& POBJRegolaIncDebug) const {
    POBJRegolaDebug = nullptr;
    POBJRegolaIncDebug = nullptr;
    Esito risultato = Esito::Inclusa;
    // The last row that took part (concerned, valid, other values, other article).
    const TKLIncEscCategoria* ultima = nullptr;

    // Article pass.
    if (!Qualsiasi(FArticolo)) {
        RecordPerTipo<TKLTipoRegolaInclusEsclusArticolo> record(FTipiRegola.size());
        for (const TKLIncEscCategoria* R : PListaRegoleArticolo) {
            TKLTipoRegolaInclusEsclusArticolo& rec = record.Di(R->Tipo());
            if (!InAmbitoContenitore(*R, s)) continue;
            const bool inclusione = Inclusione(*R);
            const bool riguarda = R->RegolaRiguardaValore(Categoria, Valore, ValoreNonS, Gruppo, Valori);
            const auto annotaAltriValori = [&] {
                if (inclusione) {
                    rec.FOBJRegolaDebug = R;
                    rec.FEsisteRegolaInclusione = true;
                } else {
                    rec.FEsisteRegolaEsclusione = true;
                }
                ultima = R;
            };
            bool fermata = false;
            if (PerArticolo(*R, s)) {
                if (riguarda) {
                    rec.FOBJvarianteEsisteArticolo = R;
                    rec.FOBJvarianteEsisteDebugArticolo = R;
                    ultima = R;
                    if (InAmbitoGruppo(*R, s)) {
                        if (CondizioniVerificate(*R, s)) {
                            risultato = inclusione ? Esito::Inclusa : Esito::Esclusa;
                            rec.FEsisteRegolaValidaArticolo = true;
                            if (rec.FOBJEsistePerArticolo == nullptr) rec.FOBJEsistePerArticolo = R;
                            if (!inclusione) {
                                POBJRegolaDebug = R;
                                fermata = true;
                            }
                        } else if (R->Riga().fg_articolo == 1 && R->fg_su_altri_valori() == 1 &&
                                   rec.FOBJRegolaDebug == nullptr && R->SuCategoria(Categoria, Gruppo)) {
                            annotaAltriValori();
                        }
                    }
                } else if (R->fg_su_altri_valori() == 1 && rec.FOBJRegolaDebug == nullptr &&
                           R->SuCategoria(Categoria, Gruppo) && CondizioniVerificate(*R, s)) {
                    annotaAltriValori();
                }
            }
            if (fermata) break;
            if (PerAltroArticolo(*R, s) && riguarda && CondizioniVerificate(*R, s) && InAmbitoGruppo(*R, s)) {
                rec.FEsisteRegolaValidaArticolo = true;
                if (rec.FOBJEsisteAltroArticolo == nullptr ||
                    (!Inclusione(*rec.FOBJEsisteAltroArticolo) && inclusione))
                    rec.FOBJEsisteAltroArticolo = R;
                ultima = R;
            }
        }
        for (TKLTipoRegolaInclusEsclusArticolo& rec : record) {
            if (rec.FOBJEsisteAltroArticolo != nullptr && rec.FOBJEsistePerArticolo == nullptr) {
                const TKLIncEscCategoria* altro = rec.FOBJEsisteAltroArticolo;
                if (altro->Riga().fg_articolo == 2) {
                    if (Inclusione(*altro)) {
                        risultato = Esito::Esclusa;
                        POBJRegolaDebug = altro;
                    } else if (Esclusione(*altro)) {
                        risultato = Esito::Inclusa;
                    }
                }
            } else if (rec.FOBJvarianteEsisteArticolo != nullptr && !rec.FEsisteRegolaValidaArticolo) {
                const TKLIncEscCategoria* riga = rec.FOBJvarianteEsisteArticolo;
                if (Inclusione(*riga)) {
                    risultato = Esito::Esclusa;
                    POBJRegolaDebug = riga;
                } else if (Esclusione(*riga)) {
                    risultato = Esito::Inclusa;
                }
            } else if (rec.FOBJRegolaDebug != nullptr && !rec.FEsisteRegolaEsclusione &&
                       !rec.FEsisteRegolaValidaArticolo) {
                risultato = Esito::Esclusa;
                POBJRegolaDebug = rec.FOBJRegolaDebug;
            }
            if (risultato == Esito::Esclusa) return false;
        }
    }

    // Any-article pass.
    const TKLIncEscCategoria* primaInclusione = nullptr;
    RecordPerTipo<TKLTipoRegolaInclusEsclus> record(FTipiRegola.size());
    for (const TKLIncEscCategoria* R : PListaRegoleArticoloNeutro) {
        const bool riguarda = R->RegolaRiguardaValore(Categoria, Valore, ValoreNonS, Gruppo, Valori);
        std::optional<bool> condizioni;
        const auto verificate = [&] {
            if (!condizioni) condizioni = CondizioniVerificate(*R, s);
            return *condizioni;
        };
        const bool inclusione = Inclusione(*R);
        if (InAmbitoContenitore(*R, s) && InAmbitoGruppo(*R, s)) {
            TKLTipoRegolaInclusEsclus& rec = record.Di(R->Tipo());
            if (riguarda && inclusione && verificate() && primaInclusione == nullptr) primaInclusione = R;
            if (R->fg_su_altri_valori() == 1 && rec.FOBJRegolaDebug == nullptr &&
                R->SuCategoria(Categoria, Gruppo) && verificate()) {
                if (inclusione) {
                    rec.FOBJRegolaDebug = R;
                    rec.FEsisteRegolaInclusione = true;
                } else {
                    rec.FEsisteRegolaEsclusione = true;
                }
                ultima = R;
            }
            if (riguarda) {
                if (rec.FOBJvarianteEsiste == nullptr ||
                    (!Inclusione(*rec.FOBJvarianteEsiste) && inclusione)) {
                    rec.FOBJvarianteEsiste = R;
                    rec.FOBJvarianteEsisteDebug = R;
                }
                ultima = R;
                if (verificate()) {
                    rec.FEsisteRegolaValida = true;
                    if (inclusione) {
                        risultato = Esito::Inclusa;
                    } else {
                        POBJRegolaDebug = R;
                        POBJRegolaIncDebug = primaInclusione;
                        return false;
                    }
                }
            }
        } else {
            const DressingRuleRecord& r = R->Riga();
            const bool complementare =
                (r.fg_articolo_contenitore == 2 && !InAmbitoArticoloContenitore(*R, s)) ||
                (r.fg_gruppo_contenitore == 2 && !InAmbitoGruppoContenitore(*R, s)) ||
                (r.fg_gruppo == 2 && !InAmbitoGruppo(*R, s));
            if (complementare && riguarda && verificate()) record.Di(R->Tipo()).FOBJVarianteComplementare = R;
        }
    }
    for (TKLTipoRegolaInclusEsclus& rec : record) {
        if (rec.FOBJvarianteEsiste != nullptr && !rec.FEsisteRegolaValida) {
            const TKLIncEscCategoria* riga = rec.FOBJvarianteEsiste;
            if (Inclusione(*riga)) {
                POBJRegolaDebug = riga;
                POBJRegolaIncDebug = primaInclusione != nullptr ? primaInclusione : ultima;
                return false;
            }
            if (Esclusione(*riga)) risultato = Esito::Inclusa;
        } else if (rec.FOBJRegolaDebug != nullptr && !rec.FEsisteRegolaEsclusione &&
                   !rec.FEsisteRegolaValida) {
            risultato = Esito::Esclusa;
            POBJRegolaDebug = rec.FOBJRegolaDebug;
        } else if (rec.FOBJVarianteComplementare != nullptr) {
            const TKLIncEscCategoria* riga = rec.FOBJVarianteComplementare;
            if (Inclusione(*riga)) {
                risultato = Esito::Esclusa;
                POBJRegolaDebug = riga;
            } else if (Esclusione(*riga)) {
                risultato = Esito::Inclusa;
                POBJRegolaDebug = riga;
            }
        }
    }
    if (ultima != nullptr) POBJRegolaIncDebug = primaInclusione != nullptr ? primaInclusione : ultima;
    return risultato == Esito::Inclusa;
}

bool TKLIncEscGriglieVestizione::VarianteInclusaVestizione(
    const TKLIncEscElencoRegole& PListaRegoleArticolo,
    const TKLIncEscElencoRegole& PListaRegoleArticoloNeutro,
    const TKLListaSchedaTecnicaCategorie* PListaVarianti, const tstringlistW9* PListaGruppiVestizione,
    const TW9ComListaContenitori* PListaContenitore, const TVskElementoVariabili* PVariabili,
    const TKLIncEscRegoleEscluse* PListaRegoleEscluse, const std::string& Categoria,
    const std::string& Valore, const std::string& ValoreNonS, const std::string& Gruppo,
    const TKLValoriSecondari& Valori, const TKLIncEscCategoria*& POBJRegolaDebug,
    const TKLIncEscCategoria*& POBJRegolaIncDebug, double Pn_dim_x, double Pn_dim_y, double Pn_dim_z) const {
    Situazione s(PListaVarianti, PListaGruppiVestizione, PVariabili, PListaRegoleEscluse, Pn_dim_x, Pn_dim_y,
                 Pn_dim_z, Lingua());
    POBJRegolaDebug = nullptr;
    POBJRegolaIncDebug = nullptr;
    if (PListaContenitore == nullptr)
        return VerificaRegoleVariante(PListaRegoleArticolo, PListaRegoleArticoloNeutro, s, Categoria, Valore,
                                      ValoreNonS, Gruppo, Valori, POBJRegolaDebug, POBJRegolaIncDebug);
    for (const TW9ComContenitore* contenitore : *PListaContenitore) {
        s.condizioni.Contenitore = contenitore;
        if (!VerificaRegoleVariante(PListaRegoleArticolo, PListaRegoleArticoloNeutro, s, Categoria, Valore,
                                    ValoreNonS, Gruppo, Valori, POBJRegolaDebug, POBJRegolaIncDebug))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- grid: property rows

const TKLIncEscCategoria*
TKLIncEscGriglieVestizione::PrimaApplicabile(const TKLIncEscElencoRegole& PListaRegole, Situazione& s,
                                             const TW9ComListaContenitori* PListaContenitore,
                                             bool PSenzaVariantiSenzaCondizioni) const {
    const auto applica = [&](const TKLIncEscCategoria& R) {
        if (!InAmbitoContenitore(R, s) || !InAmbitoGruppo(R, s)) return false;
        return PSenzaVariantiSenzaCondizioni ? CondizioniVerificateOSenza(R, s) : CondizioniVerificate(R, s);
    };
    for (const TKLIncEscCategoria* R : PListaRegole) {
        if (PListaContenitore == nullptr) {
            s.condizioni.Contenitore = nullptr;
            if (applica(*R)) return R;
            continue;
        }
        for (const TW9ComContenitore* contenitore : *PListaContenitore) {
            s.condizioni.Contenitore = contenitore;
            if (applica(*R)) return R;
        }
    }
    return nullptr;
}

bool TKLIncEscGriglieVestizione::VarianteInclusaGVA(const TKLIncEscElencoRegole& PListaRegoleLINCOM,
                                                    const TKLListaSchedaTecnicaCategorie* PListaVarianti,
                                                    const tstringlistW9* PListaGruppiVestizione,
                                                    const TW9ComListaContenitori* PListaContenitore,
                                                    const TVskElementoVariabili* PVariabili,
                                                    const TKLIncEscRegoleEscluse* PListaRegoleEscluse,
                                                    double Pn_dim_x, double Pn_dim_y, double Pn_dim_z,
                                                    const TKLIncEscCategoria*& POBJRegolaLINCOMDebug) const {
    Situazione s(PListaVarianti, PListaGruppiVestizione, PVariabili, PListaRegoleEscluse, Pn_dim_x, Pn_dim_y,
                 Pn_dim_z, Lingua());
    POBJRegolaLINCOMDebug = PrimaApplicabile(PListaRegoleLINCOM, s, PListaContenitore, true);
    if (POBJRegolaLINCOMDebug == nullptr) return true;
    const DressingRuleRecord& r = POBJRegolaLINCOMDebug->Riga();
    return r.fg_fuori_linea_commerciale == 0 && (!r.dt_fuori_linea || *r.dt_fuori_linea > FDtListino) &&
           (!r.dt_in_linea || *r.dt_in_linea < FDtListino);
}

int32_t TKLIncEscGriglieVestizione::GetOrdinamentoGVAvalore(
    int32_t Pn_ord_valore, const TKLIncEscElencoRegole& PListaRegoleORDVAL,
    const TKLListaSchedaTecnicaCategorie* PListaVarianti, const tstringlistW9* PListaGruppiVestizione,
    const TW9ComListaContenitori* PListaContenitore, const TVskElementoVariabili* PVariabili,
    const TKLIncEscRegoleEscluse* PListaRegoleEscluse, double Pn_dim_x, double Pn_dim_y, double Pn_dim_z,
    const TKLIncEscCategoria*& POBJRegolaORDVALDebug) const {
    Situazione s(PListaVarianti, PListaGruppiVestizione, PVariabili, PListaRegoleEscluse, Pn_dim_x, Pn_dim_y,
                 Pn_dim_z, Lingua());
    POBJRegolaORDVALDebug = PrimaApplicabile(PListaRegoleORDVAL, s, PListaContenitore, true);
    return POBJRegolaORDVALDebug != nullptr ? POBJRegolaORDVALDebug->Riga().n_ord_valore : Pn_ord_valore;
}

int32_t TKLIncEscGriglieVestizione::GetStatoVariante(
    int32_t Pfg_stato_variante, const TKLIncEscElencoRegole& PListaRegoleSTAVAR,
    const TKLListaSchedaTecnicaCategorie* PListaVarianti, const tstringlistW9* PListaGruppiVestizione,
    const TW9ComListaContenitori* PListaContenitore, const TVskElementoVariabili* PVariabili,
    const TKLIncEscRegoleEscluse* PListaRegoleEscluse, double Pn_dim_x, double Pn_dim_y, double Pn_dim_z,
    const TKLIncEscCategoria*& POBJRegolaSTAVARDebug) const {
    Situazione s(PListaVarianti, PListaGruppiVestizione, PVariabili, PListaRegoleEscluse, Pn_dim_x, Pn_dim_y,
                 Pn_dim_z, Lingua());
    POBJRegolaSTAVARDebug = PrimaApplicabile(PListaRegoleSTAVAR, s, PListaContenitore, true);
    return POBJRegolaSTAVARDebug != nullptr ? POBJRegolaSTAVARDebug->Riga().fg_stato_variante
                                            : Pfg_stato_variante;
}

bool TKLIncEscGriglieVestizione::ValoreInclusoRegoleGVA(
    const TKLIncEscElencoRegole& PListaRegoleVALSTD, const TKLListaSchedaTecnicaCategorie* PListaVarianti,
    const tstringlistW9* PListaGruppiVestizione, const TW9ComListaContenitori* PListaContenitore,
    const TVskElementoVariabili* PVariabili, const TKLIncEscRegoleEscluse* PListaRegoleEscluse,
    double Pn_dim_x, double Pn_dim_y, double Pn_dim_z, const TKLIncEscCategoria*& POBJRegolaVALSTDDebug,
    std::string& Pc_valore_da_contenitore, const TKLIncEscCategoria* POBJRegolaDaVerificare) const {
    Situazione s(PListaVarianti, PListaGruppiVestizione, PVariabili, PListaRegoleEscluse, Pn_dim_x, Pn_dim_y,
                 Pn_dim_z, Lingua());
    POBJRegolaVALSTDDebug = nullptr;
    Pc_valore_da_contenitore.clear();

    // The value of a category: in the sheet of the first container that has it, or among the
    // element's sheet values.
    const auto valoreCategoria = [&](const TKLIncEscCategoria& R) -> std::string {
        const std::string& categoria = R.c_categoria_contenitore();
        if (R.Riga().fg_proprieta_contesto != 0) {
            if (PListaContenitore == nullptr) return std::string();
            for (const TW9ComContenitore* contenitore : *PListaContenitore) {
                if (const auto* voce = contenitore->ValoriScheda().GetDaCategoria(categoria))
                    return voce->Valore();
            }
            return std::string();
        }
        if (PListaVarianti == nullptr) return std::string();
        const auto* voce = PListaVarianti->GetDaCategoria(categoria);
        return voce != nullptr ? voce->Valore() : std::string();
    };
    const auto prova = [&](const TKLIncEscCategoria& R) {
        if (!InAmbitoContenitore(R, s) || !InAmbitoGruppo(R, s) || !CondizioniVerificateOSenza(R, s))
            return false;
        POBJRegolaVALSTDDebug = &R;
        if (Qualsiasi(R.c_categoria_contenitore())) return true;
        std::string valore = valoreCategoria(R);
        if (valore.empty()) return false;
        Pc_valore_da_contenitore = std::move(valore);
        return true;
    };
    const auto provaRiga = [&](const TKLIncEscCategoria& R) {
        if (PListaContenitore == nullptr) {
            s.condizioni.Contenitore = nullptr;
            return prova(R);
        }
        for (const TW9ComContenitore* contenitore : *PListaContenitore) {
            s.condizioni.Contenitore = contenitore;
            if (prova(R)) return true;
        }
        return false;
    };
    if (POBJRegolaDaVerificare != nullptr) {
        if (provaRiga(*POBJRegolaDaVerificare)) return true;
    } else {
        for (const TKLIncEscCategoria* R : PListaRegoleVALSTD)
            if (provaRiga(*R)) return true;
    }
    POBJRegolaVALSTDDebug = nullptr;
    return false;
}

int32_t TKLIncEscGriglieVestizione::GetOrdinamentoGVACategoria(
    const std::string& Pc_categoria, const std::string& Pc_gruppo_categoria, int32_t Pn_ord_categoria_gv,
    const TKLIncEscCategoria*& POBJRegolaORDCATDebug) const {
    POBJRegolaORDCATDebug = nullptr;
    const TKLIncEscGVACategoria* voce =
        FProprieta.Cerca(Qualsiasi(Pc_categoria) ? "G" + Pc_gruppo_categoria : "C" + Pc_categoria);
    if (voce == nullptr || voce->Elenco(TKLIncEscGVACategoria::ORDCAT).Count() == 0)
        return Pn_ord_categoria_gv;
    POBJRegolaORDCATDebug = voce->Elenco(TKLIncEscGVACategoria::ORDCAT).Items(0);
    return POBJRegolaORDCATDebug->Riga().n_ord_categoria;
}

int32_t TKLIncEscGriglieVestizione::CategoriaObbligatoria(
    const Situazione& PBase, const TW9ComListaContenitori* PListaContenitore, const std::string& Pc_categoria,
    int32_t Pfg_non_obbligatoria, const TKLIncEscCategoria*& POBJRegolaCATOBBDebug) const {
    POBJRegolaCATOBBDebug = nullptr;
    const TKLIncEscRegoleCATOBB* voce = FCATOBB.Cerca(Pc_categoria);
    if (voce == nullptr) return Pfg_non_obbligatoria;
    Situazione s = PBase;
    POBJRegolaCATOBBDebug = PrimaApplicabile(voce->Regole, s, PListaContenitore, false);
    return POBJRegolaCATOBBDebug != nullptr ? POBJRegolaCATOBBDebug->Riga().fg_non_obbligatorio
                                            : Pfg_non_obbligatoria;
}

int32_t TKLIncEscGriglieVestizione::GetCategoriaObbligatoria(
    const TKLListaSchedaTecnicaCategorie* PListaVarianti, const tstringlistW9* PListaGruppiVestizione,
    const TW9ComListaContenitori* PListaContenitore, const TVskElementoVariabili* PVariabili,
    const std::string& Pc_categoria, double Pn_dim_x, double Pn_dim_y, double Pn_dim_z,
    int32_t Pfg_non_obbligatoria, const TKLIncEscCategoria*& POBJRegolaCATOBBDebug) const {
    const Situazione s(PListaVarianti, PListaGruppiVestizione, PVariabili, &FRegoleEscluse, Pn_dim_x,
                       Pn_dim_y, Pn_dim_z, Lingua());
    return CategoriaObbligatoria(s, PListaContenitore, Pc_categoria, Pfg_non_obbligatoria,
                                 POBJRegolaCATOBBDebug);
}

int32_t TKLIncEscGriglieVestizione::GetCategoriaObbligatoriaVestizione(
    const TKLListaSchedaTecnicaCategorie* PListaVarianti, const tstringlistW9* PListaGruppiVestizione,
    const TW9ComListaContenitori* PListaContenitore, const TVskElementoVariabili* PVariabili,
    const TKLIncEscRegoleEscluse* PListaRegoleEscluse, const std::string& Pc_categoria, double Pn_dim_x,
    double Pn_dim_y, double Pn_dim_z, int32_t Pfg_non_obbligatoria,
    const TKLIncEscCategoria*& POBJRegolaCATOBBDebug) const {
    const Situazione s(PListaVarianti, PListaGruppiVestizione, PVariabili, PListaRegoleEscluse, Pn_dim_x,
                       Pn_dim_y, Pn_dim_z, Lingua());
    return CategoriaObbligatoria(s, PListaContenitore, Pc_categoria, Pfg_non_obbligatoria,
                                 POBJRegolaCATOBBDebug);
}

// ---------------------------------------------------------------- grid: dependencies

namespace {

void AggiungiSenzaRipetere(tstringlistW9& PLista, const std::string& Pcodice) {
    if (PLista.IndexOf(Pcodice) < 0) PLista.Add(Pcodice);
}

void AggiungiDipendenze(const TKLIncEscElencoVarianti& PNodi, tstringlistW9& PListaCategorie,
                        tstringlistW9& PListaGruppiCategorie) {
    for (const auto& nodo : PNodi) {
        if (!Qualsiasi(nodo->c_categoria_ie))
            AggiungiSenzaRipetere(PListaCategorie, nodo->c_categoria_ie);
        else if (!Qualsiasi(nodo->c_gruppo_categoria_ie))
            AggiungiSenzaRipetere(PListaGruppiCategorie, nodo->c_gruppo_categoria_ie);
        AggiungiDipendenze(nodo->Figli(), PListaCategorie, PListaGruppiCategorie);
    }
}

} // namespace

void TKLIncEscGriglieVestizione::CategoriaDipendeDa(const std::string& Pc_categoria,
                                                    const std::string& Pc_gruppo_categoria,
                                                    tstringlistW9& PListaCategorie,
                                                    tstringlistW9& PListaGruppiCategorie) const {
    PListaCategorie.Clear();
    const auto dipendenze = [&](const TKLIncEscElencoRegole& PRegole, bool PValoreStandard) {
        for (const TKLIncEscCategoria* R : PRegole) {
            if (const TKLIncEscElencoVarianti* condizioni = R->Condizioni())
                AggiungiDipendenze(*condizioni, PListaCategorie, PListaGruppiCategorie);
            const DressingRuleRecord& r = R->Riga();
            if (PValoreStandard && r.fg_opzione_standard == 11 && !Qualsiasi(r.c_categoria_contenitore) &&
                r.fg_proprieta_contesto == 0)
                AggiungiSenzaRipetere(PListaCategorie, r.c_categoria_contenitore);
        }
    };
    dipendenze(FIndiceINCESC.QualsiasiCategoria(), false);
    if (const auto* regole = FIndiceINCESC.Cerca(Pc_categoria + "-" + Pc_gruppo_categoria))
        dipendenze(*regole, false);
    if (const auto* regole = FIndiceINCESC.Cerca("*-" + Pc_gruppo_categoria)) dipendenze(*regole, false);
    for (const std::string& chiave : {"G" + Pc_gruppo_categoria, "C" + Pc_categoria}) {
        const TKLIncEscGVACategoria* voce = FProprieta.Cerca(chiave);
        if (voce == nullptr) continue;
        for (int tipo = 0; tipo < TKLIncEscGVACategoria::NumeroTipi; ++tipo)
            dipendenze(voce->Elenco(static_cast<TKLIncEscGVACategoria::Tipo>(tipo)),
                       tipo == TKLIncEscGVACategoria::VALSTD);
    }
    if (const TKLIncEscRegoleCATOBB* voce = FCATOBB.Cerca(Pc_categoria)) dipendenze(voce->Regole, false);
}

// ---------------------------------------------------------------- grid: container articles

void TKLIncEscGriglieVestizione::LeggiArticoliGruppo(const std::string& Pc_gruppo_vestizione,
                                                     std::vector<std::string>& PArticoli) const {
    TW9comArticoloDaGruppoVestizioneDA lettore(FGestoreConnessioni->ConnessionePrimaria());
    lettore.LoadDati(Pc_gruppo_vestizione);
    TQueryW9& query = *lettore.Query();
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        PArticoli.push_back(lettore.c_articolo->AsString());
    query.Close();
}

void TKLIncEscGriglieVestizione::CalcolaArticoliContenitoriPossibili(
    tstringlistW9& PListaArticoliContenitoriPossibili, const std::string& Pc_articolo,
    const TW9ComListaContenitori* PListaContenitore, const TKLIncEscElencoRegole& PListaRegoleArticolo,
    const TKLIncEscElencoRegole& PListaRegoleArticoloNeutro,
    const TKLListaSchedaTecnicaCategorie* PListaVarianti, const tstringlistW9* PListaGruppiVestizione,
    const TVskElementoVariabili* PVariabili, const TKLIncEscRegoleEscluse* PListaRegoleEscluse,
    const std::string& Categoria, const std::string& Valore, const std::string& ValoreNonS,
    const std::string& Gruppo, const TKLValoriSecondari& Valori, double Pn_dim_x, double Pn_dim_y,
    double Pn_dim_z) const {
    Situazione s(PListaVarianti, PListaGruppiVestizione, PVariabili, PListaRegoleEscluse, Pn_dim_x, Pn_dim_y,
                 Pn_dim_z, Lingua());
    std::vector<std::string> articoli;
    const auto passo = [&](const TW9ComContenitore* PContenitore) {
        s.condizioni.Contenitore = PContenitore;
        for (const TKLIncEscElencoRegole* regole : {&PListaRegoleArticolo, &PListaRegoleArticoloNeutro}) {
            for (const TKLIncEscCategoria* R : *regole) {
                const DressingRuleRecord& r = R->Riga();
                if (r.fg_proprieta_contesto != 1) continue;
                if (Qualsiasi(r.c_articolo_contenitore) && Qualsiasi(r.c_gruppo_vestizione_contenitore))
                    continue;
                if (!Qualsiasi(r.c_articolo) && r.c_articolo != Pc_articolo) continue;
                if (Spenta(*R, s.escluse)) continue;
                bool qualifica = false;
                if (!Valore.empty()) {
                    const bool riguarda =
                        R->RegolaRiguardaValore(Categoria, Valore, ValoreNonS, Gruppo, Valori);
                    qualifica = Inclusione(*R) == riguarda && CondizioniVerificate(*R, s);
                } else {
                    qualifica = CondizioniVerificate(*R, s);
                }
                if (!qualifica) continue;
                if (!Qualsiasi(r.c_articolo_contenitore))
                    PListaArticoliContenitoriPossibili.Add(r.c_articolo_contenitore);
                if (!Qualsiasi(r.c_gruppo_vestizione_contenitore)) {
                    articoli.clear();
                    LeggiArticoliGruppo(r.c_gruppo_vestizione_contenitore, articoli);
                    for (const std::string& articolo : articoli)
                        PListaArticoliContenitoriPossibili.Add(articolo);
                }
            }
        }
    };
    if (PListaContenitore == nullptr) {
        passo(nullptr);
    } else {
        for (const TW9ComContenitore* contenitore : *PListaContenitore)
            passo(contenitore);
    }
}

// ---------------------------------------------------------------- grid cache

TKLIncEscListaIncEscGriglieVestizione::TKLIncEscListaIncEscGriglieVestizione(
    TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TKLIncEscListaIncEscGriglieVestizione::~TKLIncEscListaIncEscGriglieVestizione() = default;

std::string TKLIncEscListaIncEscGriglieVestizione::Chiave(
    const std::string& Canale, const std::string& Listino, const std::string& Griglia,
    const std::string& Famiglia, const std::string& Modello, const std::string& Articolo,
    const std::string& ArticoloAlias, rtl::TDateTime PDtListino, rtl::TDateTime Pdt_oggi,
    int32_t Pfg_tipo_reperimento, int32_t Pfg_proprieta_contesto, const std::string& Ptb_gruppo,
    const std::string& Ptb_famiglia_contenitore, const std::string& Ptb_modello_contenitore,
    const std::string& Ptb_griglia_varianti_contenitore, const std::string& Ptb_articolo_contenitore,
    const std::string& Ptb_gruppo_contenitore) {
    return rtl::Format("C%sL%sG%sF%sM%sA%sA%sD%sD%sR%dC%dG%sFC%sMC%sGC%sAC%sGC%s",
                       {Canale, Listino, Griglia, Famiglia, Modello, Articolo, ArticoloAlias,
                        DataChiave(PDtListino), DataChiave(Pdt_oggi), Pfg_tipo_reperimento,
                        Pfg_proprieta_contesto, Ptb_gruppo, Ptb_famiglia_contenitore, Ptb_modello_contenitore,
                        Ptb_griglia_varianti_contenitore, Ptb_articolo_contenitore, Ptb_gruppo_contenitore});
}

TKLIncEscGriglieVestizione* TKLIncEscListaIncEscGriglieVestizione::AddIE(
    const std::string& Canale, const std::string& Listino, const std::string& Griglia,
    const std::string& Famiglia, const std::string& Modello, const std::string& Articolo,
    const std::string& ArticoloAlias, rtl::TDateTime PDtListino, rtl::TDateTime Pdt_oggi,
    int32_t Pfg_tipo_reperimento, TW9comGestoreRegoleRiga* PGestoreRegoleRiga, int32_t Pfg_proprieta_contesto,
    const std::string& Ptb_gruppo, const std::string& Ptb_famiglia_contenitore,
    const std::string& Ptb_modello_contenitore, const std::string& Ptb_griglia_varianti_contenitore,
    const std::string& Ptb_articolo_contenitore, const std::string& Ptb_gruppo_contenitore) {
    const std::string chiave =
        Chiave(Canale, Listino, Griglia, Famiglia, Modello, Articolo, ArticoloAlias, PDtListino, Pdt_oggi,
               Pfg_tipo_reperimento, Pfg_proprieta_contesto, Ptb_gruppo, Ptb_famiglia_contenitore,
               Ptb_modello_contenitore, Ptb_griglia_varianti_contenitore, Ptb_articolo_contenitore,
               Ptb_gruppo_contenitore);
    TKLIncEscGriglieVestizione* griglia = nullptr;
    if (FGriglie.TryGetValue(chiave, griglia)) return griglia;
    auto nuova = std::make_unique<TKLIncEscGriglieVestizione>(FGestoreConnessioni);
    nuova->SetChiavi(Canale, Listino, Griglia, Famiglia, Modello, Articolo, ArticoloAlias, PDtListino,
                     Pdt_oggi, Pfg_tipo_reperimento, PGestoreRegoleRiga, Pfg_proprieta_contesto, Ptb_gruppo,
                     Ptb_famiglia_contenitore, Ptb_modello_contenitore, Ptb_griglia_varianti_contenitore,
                     Ptb_articolo_contenitore, Ptb_gruppo_contenitore, "*", "*");
    griglia = nuova.release();
    FGriglie.Add(chiave, griglia);
    return griglia;
}
