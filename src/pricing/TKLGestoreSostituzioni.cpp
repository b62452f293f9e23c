#include "pricing/TKLGestoreSostituzioni.h"

#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::string Chiave(int32_t Pn_riga, int32_t Pn_progressivo, int32_t Pn_sequenza_esploso) {
    return std::to_string(Pn_riga) + "-" + std::to_string(Pn_progressivo) + "-" +
           std::to_string(Pn_sequenza_esploso);
}

// Whether every value is a finite number: v - v is 0 for a finite v and NaN for an infinite or NaN
// one, so their sum is 0 only when every value is finite (one sum and one test, not a test per value).
template <typename... Valori> bool TuttiFiniti(Valori... v) {
    return ((v - v) + ...) == 0;
}

// A value of the caller's, by its name.
template <typename Input> struct Campo {
    const char* nome;
    double Input::*valore;
};

// Raises when a value of the input `p` that `campi` names is NaN or infinite, naming the first
// (the row's key is written only then: a valid row costs no text).
template <typename Input, size_t N> void ControllaFiniti(const Input& p, const Campo<Input> (&campi)[N]) {
    const bool finiti = [&]<size_t... I>(std::index_sequence<I...>) {
        return TuttiFiniti(p.*campi[I].valore...);
    }
    (std::make_index_sequence<N>());
    if (finiti) return;
    for (const Campo<Input>& c : campi) {
        const double valore = p.*c.valore;
        if (!std::isfinite(valore))
            throw rtl::Exception("Row " + Chiave(p.Pn_riga, p.Pn_progressivo, p.Pn_sequenza_esploso) + ": " +
                                 c.nome + " is not a finite number (" + rtl::FloatToStr(valore) + ")");
    }
}

// The amounts, quantities and percentages of a row and of a detail.
constexpr Campo<CompositionRowInput> ValoriRiga[] = {
    {"Pn_prezzo_listino", &CompositionRowInput::Pn_prezzo_listino},
    {"Pn_sovrapprezzo_listino", &CompositionRowInput::Pn_sovrapprezzo_listino},
    {"Pn_sovrapprezzo_fuori_misura", &CompositionRowInput::Pn_sovrapprezzo_fuori_misura},
    {"Pn_qta_riga", &CompositionRowInput::Pn_qta_riga},
    {"Pn_prezzo_netto_totale", &CompositionRowInput::Pn_prezzo_netto_totale},
    {"Ppc_sconto_1", &CompositionRowInput::Ppc_sconto_1},
    {"Ppc_sconto_2", &CompositionRowInput::Ppc_sconto_2},
    {"Ppc_sconto_3", &CompositionRowInput::Ppc_sconto_3},
    {"Ppc_sconto_4", &CompositionRowInput::Ppc_sconto_4},
    {"Ppc_sconto_5", &CompositionRowInput::Ppc_sconto_5},
    {"Ppc_iva_ordcli", &CompositionRowInput::Ppc_iva_ordcli}};
constexpr Campo<CompositionDetailInput> ValoriDettaglio[] = {
    {"Pn_valore", &CompositionDetailInput::Pn_valore},
    {"Pn_valore_condizione", &CompositionDetailInput::Pn_valore_condizione},
    {"Pn_valore_manuale", &CompositionDetailInput::Pn_valore_manuale},
    {"Pn_valore_imponibile", &CompositionDetailInput::Pn_valore_imponibile}};

// Every value the recomputation writes is a finite number.
bool ValoriFiniti(TKLRigaPerSostituzioni& r) {
    return std::apply([](const auto&... v) { return TuttiFiniti(v...); }, r.ValoriRicalcolati());
}

} // namespace

// ---- groups

TKLGestoreRigaPerSostituzioni::TKLGestoreRigaPerSostituzioni(TKLGestoreSostituzioni* PGestore,
                                                             int32_t Pn_riga)
    : TObjectW9MTest(PGestore->GestoreConnessioni()), FOBJGestore(PGestore), Fn_riga(Pn_riga) {}

uint64_t TKLGestoreRigaPerSostituzioni::ChiaveIndice(int32_t Pn_progressivo, int32_t Pn_sequenza_esploso) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(Pn_progressivo)) << 32) |
           static_cast<uint32_t>(Pn_sequenza_esploso);
}

TKLRigaPerSostituzioni* TKLGestoreRigaPerSostituzioni::CercaRiga(int32_t Pn_progressivo,
                                                                 int32_t Pn_sequenza_esploso) const {
    const size_t posto = FIndice.Cerca(ChiaveIndice(Pn_progressivo, Pn_sequenza_esploso));
    return posto == Nessuno ? nullptr : Riga(posto);
}

TKLRigaPerSostituzioni* TKLGestoreRigaPerSostituzioni::AggiungiRiga(const CompositionRowInput& p) {
    if (FBlocchi.empty() || FBlocchi.back().size() == FBlocchi.back().capacity())
        FBlocchi.emplace_back().reserve(
            std::max(RighePrimoBlocco, 2 * static_cast<size_t>(FListaRighe.Count())));
    TKLRigaPerSostituzioni* R = &FBlocchi.back().emplace_back(FOBJGestore, this);
    R->Imposta(p);
    FListaRighe.Add(R);
    FIndice.Aggiungi(ChiaveIndice(R->Fn_progressivo, R->Fn_sequenza_esploso),
                     static_cast<size_t>(FListaRighe.Count()) - 1);
    return R;
}

size_t TKLGestoreRigaPerSostituzioni::IndiceRighe::Cella(uint64_t PChiave) const {
    // Fibonacci hashing: the high bits of the key times 2^64 over the golden ratio.
    const size_t maschera = FCelle.size() - 1;
    size_t c = static_cast<size_t>((PChiave * 0x9E3779B97F4A7C15ULL) >> 32) & maschera;
    while (FCelle[c].posto != Nessuno && FCelle[c].chiave != PChiave)
        c = (c + 1) & maschera;
    return c;
}

size_t TKLGestoreRigaPerSostituzioni::IndiceRighe::Cerca(uint64_t PChiave) const {
    if (FCelle.empty()) return Nessuno;
    return FCelle[Cella(PChiave)].posto;
}

void TKLGestoreRigaPerSostituzioni::IndiceRighe::Aggiungi(uint64_t PChiave, size_t PPosto) {
    // At most half the cells full: a search meets an empty cell after a few.
    if (2 * (FPiene + 1) > FCelle.size()) {
        std::vector<Voce> vecchie(std::max<size_t>(16, 2 * FCelle.size()));
        vecchie.swap(FCelle);
        for (const Voce& v : vecchie)
            if (v.posto != Nessuno) FCelle[Cella(v.chiave)] = v;
    }
    Voce& v = FCelle[Cella(PChiave)];
    if (v.posto != Nessuno) return;
    v = Voce{PChiave, PPosto};
    ++FPiene;
}

bool TKLGestoreRigaPerSostituzioni::NominaSeStessa(const TKLRigaPerSostituzioni* R) {
    return R->Fn_progressivo_riga_padre == R->Fn_progressivo &&
           R->Fn_sequenza_esploso_padre == R->Fn_sequenza_esploso;
}

std::vector<size_t> TKLGestoreRigaPerSostituzioni::Padri() const {
    std::vector<size_t> padri(static_cast<size_t>(FListaRighe.Count()), Nessuno);
    for (size_t i = 0; i < static_cast<size_t>(FListaRighe.Count()); ++i) {
        const TKLRigaPerSostituzioni* R = Riga(i);
        if (NominaSeStessa(R)) continue;
        padri[i] = FIndice.Cerca(ChiaveIndice(R->Fn_progressivo_riga_padre, R->Fn_sequenza_esploso_padre));
    }
    return padri;
}

void TKLGestoreRigaPerSostituzioni::ControllaAlberi() const {
    ControllaAlberi(Padri());
}

void TKLGestoreRigaPerSostituzioni::ControllaAlberi(const std::vector<size_t>& PPadri) const {
    const std::string gruppo = "Order row " + std::to_string(Fn_riga) + ": ";
    const size_t n = static_cast<size_t>(FListaRighe.Count());
    for (size_t i = 0; i < n; ++i) {
        const TKLRigaPerSostituzioni* R = Riga(i);
        if (FIndice.Cerca(ChiaveIndice(R->Fn_progressivo, R->Fn_sequenza_esploso)) != i)
            throw rtl::Exception(gruppo + "two rows have the key " + R->Chiave() +
                                 ", so the tree of its rows is ambiguous");
        if (!NominaSeStessa(R) && PPadri[i] == Nessuno)
            throw rtl::Exception(gruppo + "row " + R->Chiave() + " names as its parent the row " +
                                 Chiave(Fn_riga, R->Fn_progressivo_riga_padre, R->Fn_sequenza_esploso_padre) +
                                 ", which is not among its rows (a top row names itself)");
    }
    // Walks up from every row to a row of known depth or a top row; a row met twice on one walk
    // closes a cycle.
    constexpr int ignota = -1;
    std::vector<int> profondita(n, ignota); // levels below the top
    std::vector<char> sulCammino(n, 0);
    std::vector<size_t> cammino;
    for (size_t i = 0; i < n; ++i) {
        cammino.clear();
        size_t r = i;
        int base = -1;
        while (r != Nessuno) {
            if (profondita[r] != ignota) {
                base = profondita[r];
                break;
            }
            if (sulCammino[r] != 0) {
                std::string ciclo;
                bool dentro = false;
                for (const size_t c : cammino) {
                    dentro = dentro || c == r;
                    if (dentro) ciclo += Riga(c)->Chiave() + " -> ";
                }
                throw rtl::Exception(gruppo + "the rows form a cycle of parents: " + ciclo +
                                     Riga(r)->Chiave());
            }
            sulCammino[r] = 1;
            cammino.push_back(r);
            r = PPadri[r];
        }
        for (const size_t c : cammino)
            sulCammino[c] = 0;
        for (auto it = cammino.rbegin(); it != cammino.rend(); ++it) {
            base = base + 1;
            if (base > TKLGestoreSostituzioni::MaxProfondita)
                throw rtl::Exception(gruppo + "row " + Riga(*it)->Chiave() + " lies deeper than " +
                                     std::to_string(TKLGestoreSostituzioni::MaxProfondita) +
                                     " levels below its top row");
            profondita[*it] = base;
        }
    }
}

void TKLGestoreRigaPerSostituzioni::CostruisciAlberi(const std::vector<size_t>& PPadri) {
    const size_t n = static_cast<size_t>(FListaRighe.Count());
    if (n == 0) return;
    std::vector<int> figli(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (PPadri[i] != Nessuno) ++figli[PPadri[i]];
    for (size_t i = 0; i < n; ++i)
        if (figli[i] != 0) Riga(i)->FListaRigaFigli.Reserve(figli[i]);
    for (size_t i = 0; i < n; ++i) {
        if (PPadri[i] == Nessuno) continue;
        TKLRigaPerSostituzioni* P = Riga(PPadri[i]);
        Riga(i)->FNodoPadre = P;
        P->FListaRigaFigli.Add(Riga(i));
    }
    // The top rows in the order of the first row of each tree.
    std::vector<size_t> cima(n, Nessuno);
    std::vector<size_t> cammino;
    for (size_t i = 0; i < n; ++i) {
        cammino.clear();
        size_t r = i;
        size_t T = Nessuno;
        while (true) {
            if (cima[r] != Nessuno) {
                T = cima[r];
                break;
            }
            cammino.push_back(r);
            if (PPadri[r] == Nessuno) {
                T = r;
                FListaRigaPadre.Add(Riga(T));
                break;
            }
            r = PPadri[r];
        }
        for (const size_t c : cammino)
            cima[c] = T;
    }
    // A row whose net comes from its children has children.
    FImpostiPrima.reserve(
        static_cast<size_t>(std::count_if(figli.begin(), figli.end(), [](int k) { return k != 0; })));
    for (TKLRigaPerSostituzioni* T : FListaRigaPadre)
        ImponiNettoDaFigli(T);
}

void TKLGestoreRigaPerSostituzioni::UnlinkTrees() {
    for (TKLRigaPerSostituzioni* R : FListaRighe) {
        R->FNodoPadre = nullptr;
        R->FListaRigaFigli.Clear();
    }
    FListaRigaPadre.Clear();
}

void TKLGestoreRigaPerSostituzioni::RipristinaImposti(bool PRipristina) {
    if (PRipristina) {
        for (auto it = FCodiciPrima.rbegin(); it != FCodiciPrima.rend(); ++it)
            *it->first = std::move(it->second);
        for (auto it = FImpostiPrima.rbegin(); it != FImpostiPrima.rend(); ++it)
            it->first->ValoriImposti() = it->second;
    }
    FImpostiPrima.clear();
    FCodiciPrima.clear();
}

void TKLGestoreRigaPerSostituzioni::ImponiNettoSenzaSconti(TKLRigaPerSostituzioni* R) {
    FImpostiPrima.emplace_back(R, CopiaDiValori(R->ValoriImposti()));
    R->Ffg_prezzo_netto_da_figli = 1;
    R->Ffg_non_scontato = 1;
    R->Fpc_sconto_1 = R->Fpc_sconto_2 = R->Fpc_sconto_3 = R->Fpc_sconto_4 = R->Fpc_sconto_5 = 0.0;
    // A code that is "*" already stays as it is (and costs no copy); another is kept for a failure.
    for (std::string* c :
         {&R->Fc_sconto_1, &R->Fc_sconto_2, &R->Fc_sconto_3, &R->Fc_sconto_4, &R->Fc_sconto_5})
        if (c->size() != 1 || (*c)[0] != '*') {
            FCodiciPrima.emplace_back(c, std::move(*c));
            c->assign(1, '*');
        }
}

void TKLGestoreRigaPerSostituzioni::ImponiNettoDaFigli(TKLRigaPerSostituzioni* T) {
    if (!T->HaFigli() || T->Ffg_prezzo_netto_da_figli != 1 || T->Ffg_riga_in_fattura != 1 ||
        !T->ConsideraPrezzoProprio(false))
        return;
    ImponiNettoSenzaSconti(T); // its net rule is 1 already
    ImponiNettoFigli(T);
}

void TKLGestoreRigaPerSostituzioni::ImponiNettoFigli(TKLRigaPerSostituzioni* R) {
    for (TKLRigaPerSostituzioni* C : R->FListaRigaFigli) {
        const int32_t regola = C->Ffg_prezzo_listino_escluso;
        if (regola < 0 || regola > 5 || regola == 2) continue;
        if (!C->HaFigli()) continue;
        ImponiNettoSenzaSconti(C);
        ImponiNettoFigli(C);
    }
}

void TKLGestoreRigaPerSostituzioni::RicalcolaRighe() {
    for (TKLRigaPerSostituzioni* T : FListaRigaPadre) {
        if (T->HaFigli() && T->Ffg_calcolo_prezzo_vendita != 0) {
            T->PreparaPrezziDaFigli();
        } else {
            // The top row's own price is its list price as passed in.
            T->Fn_prezzo_listino_corrente = T->Fn_prezzo_listino;
            T->Fn_sovrapprezzo_listino_corrente = T->Fn_sovrapprezzo_listino;
        }
        T->CalcolaPrezziRiga();
    }
}

// ---- the list of groups

TKLGestoreRigaPerSostituzioni* TKLListaGestoreRigaPerSostituzioni::GetRigaDaIdx(int PIdx) const {
    if (PIdx < 0 || PIdx >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(PIdx) + ")");
    return FGruppi[static_cast<size_t>(PIdx)].get();
}

TKLGestoreRigaPerSostituzioni* TKLListaGestoreRigaPerSostituzioni::Cerca(int32_t Pn_riga) const {
    const auto it = FIndice.find(Pn_riga);
    return it == FIndice.end() ? nullptr : it->second;
}

TKLGestoreRigaPerSostituzioni*
TKLListaGestoreRigaPerSostituzioni::Aggiungi(std::unique_ptr<TKLGestoreRigaPerSostituzioni> PGruppo) {
    TKLGestoreRigaPerSostituzioni* g = PGruppo.get();
    FGruppi.push_back(std::move(PGruppo));
    FIndice.emplace(g->Fn_riga, g);
    return g;
}

// ---- the engine

TKLGestoreSostituzioni::TKLGestoreSostituzioni(TKLGestoreConnessioni* PGestoreConnessioni,
                                               const CompositionSettings& PImpostazioni,
                                               TKLGesPrezziOrdine* PCalcolatore)
    : TKLGestoreSostituzioniBase(PGestoreConnessioni, PImpostazioni, PCalcolatore),
      Fc_articolo_storno(PImpostazioni.c_articolo_storno) {}

TKLGestoreSostituzioni::TKLGestoreSostituzioni(const CompositionSettings& PImpostazioni)
    : TKLGestoreSostituzioni(nullptr, PImpostazioni, nullptr) {}

TKLGestoreSostituzioni::~TKLGestoreSostituzioni() = default;

std::unique_ptr<TKLGestoreSostituzioni>
TKLGestoreSostituzioni::CreateCOM(TKLGestoreConnessioni* PGestoreConnessioni, int32_t Pfg_decimali,
                                  int32_t Pfg_arrotonda_prezzo_lordo, int32_t Pn_cifre_prezzo_lordo) {
    if (PGestoreConnessioni == nullptr || PGestoreConnessioni->KLGesDatiAziendali() == nullptr)
        throw rtl::Exception("The order-row composition needs a connected connection manager");
    TKLGesDatiAziendali* dati = PGestoreConnessioni->KLGesDatiAziendali();
    CompositionSettings s;
    // No rounding step in the apportionment when the setting is no integer. A setting that cannot
    // be read (or its default stored) fails the creation, as the reversal article does: a
    // composition computed without the company's rounding would pass for a good one.
    const std::string cifre =
        dati->GetSetValoreAziendale("*", "*", "RIPARTIZIONE PREZZI CIFRE SIGNIF", "0",
                                    "CIFRE SIGNIFICATIVE ARROTONDAMENTO IN RIPARTIZIONE PREZZI");
    int32_t cifreLette = 0;
    s.fg_cifre_arrotondamento = rtl::TryStrToInt(cifre, cifreLette) ? cifreLette : 0;
    s.fg_arrotonda_ogni_sconto = dati->KLPAprzArrotondaOgniSconto;
    s.fg_prezzo_x_quantita = dati->KLPAprzMoltiplicaQta;
    s.fg_arrotonda_somma = dati->KLPAprzArrotondaSomma;
    s.fg_decimali = Pfg_decimali;
    s.c_articolo_storno = dati->GetValoreAziendale("*", "*", "CODICE ARTICOLO PER STORNO");
    s.fg_arrotonda_prezzo_lordo = Pfg_arrotonda_prezzo_lordo;
    s.n_cifre_prezzo_lordo = Pn_cifre_prezzo_lordo;
    return std::unique_ptr<TKLGestoreSostituzioni>(
        new TKLGestoreSostituzioni(PGestoreConnessioni, s, PGestoreConnessioni->KLGesPrezziOrdine()));
}

TKLGestoreRigaPerSostituzioni* TKLGestoreSostituzioni::GruppoDi(int32_t Pn_riga) {
    // Rows and details come order row after order row: the group of the last call first.
    if (FUltimoGruppo != nullptr && FUltimoGruppo->Fn_riga == Pn_riga) return FUltimoGruppo;
    FUltimoGruppo = FListaGestoriRighe.Cerca(Pn_riga);
    if (FUltimoGruppo == nullptr)
        FUltimoGruppo =
            FListaGestoriRighe.Aggiungi(std::make_unique<TKLGestoreRigaPerSostituzioni>(this, Pn_riga));
    return FUltimoGruppo;
}

void TKLGestoreSostituzioni::AddRiga(const CompositionRowInput& p) {
    ControllaFiniti(p, ValoriRiga);
    GruppoDi(p.Pn_riga)->AggiungiRiga(p);
}

void TKLGestoreSostituzioni::AddDettaglioRiga(const CompositionDetailInput& d) {
    ControllaFiniti(d, ValoriDettaglio);
    TKLGestoreRigaPerSostituzioni* gruppo = GruppoDi(d.Pn_riga);
    if (TKLRigaPerSostituzioni* riga = gruppo->CercaRiga(d.Pn_progressivo, d.Pn_sequenza_esploso))
        riga->ImpostaDettaglioPrezzo(d);
}

void TKLGestoreSostituzioni::AggiornaRigheCOM() {
    if (FRicalcolato)
        throw rtl::Exception("The rows of this composition were already recomputed: an engine recomputes "
                             "its rows once");
    // The parent of each row of each group, by its place among the group's rows.
    std::vector<std::vector<size_t>> padri;
    padri.reserve(FListaGestoriRighe.Count());
    for (int i = 0; i < FListaGestoriRighe.Count(); ++i) {
        const TKLGestoreRigaPerSostituzioni* g = FListaGestoriRighe.GetRigaDaIdx(i);
        g->ControllaAlberi(padri.emplace_back(g->Padri()));
    }
    // What the recomputation may change, kept so that a failure leaves every row as it was: the
    // values each row's recomputation writes. The trees are built here only, once, so before
    // it no row is linked, and a failure unlinks them.
    struct Copia {
        TKLGestoreRigaPerSostituzioni* gruppo;
        std::vector<ValoriRicalcolatiRiga> righe;
    };
    std::vector<Copia> copie;
    copie.reserve(FListaGestoriRighe.Count());
    for (int i = 0; i < FListaGestoriRighe.Count(); ++i) {
        TKLGestoreRigaPerSostituzioni* g = FListaGestoriRighe.GetRigaDaIdx(i);
        Copia& c = copie.emplace_back(Copia{g, {}});
        c.righe.reserve(g->FListaRighe.Count());
        for (TKLRigaPerSostituzioni* r : g->FListaRighe)
            c.righe.push_back(CopiaDiValori(r->ValoriRicalcolati()));
    }
    try {
        for (size_t i = 0; i < copie.size(); ++i) {
            copie[i].gruppo->CostruisciAlberi(padri[i]);
            copie[i].gruppo->RicalcolaRighe();
        }
        for (Copia& c : copie)
            for (TKLRigaPerSostituzioni* r : c.gruppo->FListaRighe)
                if (!ValoriFiniti(*r))
                    throw rtl::Exception("Row " + r->Chiave() +
                                         ": the composition gives a price out of range");
    } catch (...) {
        for (Copia& c : copie) {
            c.gruppo->UnlinkTrees();
            for (int k = 0; k < c.gruppo->FListaRighe.Count(); ++k)
                c.gruppo->FListaRighe.GetRigadaIdx(k)->ValoriRicalcolati() = c.righe[static_cast<size_t>(k)];
            c.gruppo->RipristinaImposti();
        }
        throw;
    }
    for (Copia& c : copie)
        c.gruppo->RipristinaImposti(false);
    FRicalcolato = true;
}
