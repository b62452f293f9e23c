#include "bom/TKLDistintaBaseNodo.h"

#include "bom/KLAlbero.h"
#include "catalogue/TKLArticoli.h"
#include "catalogue/TKLdmSchedaTecnica.h"

#include <utility>

// ---------------------------------------------------------------- companion lists

TKLDBNodoNota* TKLDBNodoListaNota::AddNota(std::unique_ptr<TKLDBNodoNota> PNota) {
    AddObject("", PNota.get());
    return PNota.release();
}

TKLDBNodoNota* TKLDBNodoListaNota::GetNota(int Pn_idx) const {
    return static_cast<TKLDBNodoNota*>(Objects(Pn_idx));
}

TKLDistintaBaseNodo* TKLListaDistintaBaseNodo::GetNodo(int Pn_idx) const {
    return static_cast<TKLDistintaBaseNodo*>(Objects(Pn_idx));
}

namespace {

class PartNumberGrafico : public TObjectW9 {
public:
    explicit PartNumberGrafico(std::string Ppart_number) : part_number(std::move(Ppart_number)) {}
    std::string part_number;
};

} // namespace

void TKLDBNodoListaIdxPartNumberGrafico::AddPartNumber(const std::string& Pc_radice,
                                                       const std::string& Ppart_number) {
    auto voce = std::make_unique<PartNumberGrafico>(Ppart_number);
    AddObject(Pc_radice, voce.get());
    voce.release();
}

std::string TKLDBNodoListaIdxPartNumberGrafico::EstraiPartNumber(const std::string& Pc_radice) {
    const int indice = IndexOf(Pc_radice);
    if (indice < 0) return "-1";
    auto voce = std::unique_ptr<PartNumberGrafico>(static_cast<PartNumberGrafico*>(Objects(indice)));
    Delete(indice);
    return voce->part_number;
}

// ---------------------------------------------------------------- the node

struct TKLDistintaBaseNodo::Liste {
    TKLListaDistintaBaseNodo NodiCollapsed;      // owned nodes
    TKLListaDistintaBaseNodo NodiCollapsedFigli; // not owned
    rtl::ObjectDictionary<std::string, TKLDBAlternativaDistinta> ListaAlternativa{rtl::doOwnsValues};
    TKLDBNodoListaNota ListaNote;
    TKLDBNodoListaIdxPartNumberGrafico ListaIdx;
    tstringlistW9 MsgCategorieObbligatorieAssenti;
    TKLDBAlternativaDistinta* OBJAlternativaDaEsplodere = nullptr;
    std::unique_ptr<TObjectW9MTest> PrezzoListino;

    ~Liste() {
        ListaNote.LiberaOggetti();
        for (int i = 0; i < NodiCollapsed.Count(); ++i) {
            TKLDistintaBaseNodo* nodo = NodiCollapsed.GetNodo(i);
            nodo->FNodoPadre = nullptr;
            nodo->FNodoFiglio = nullptr;
            nodo->FNodoPrecedente = nullptr;
            nodo->FNodoSuccessivo = nullptr;
        }
        NodiCollapsed.LiberaOggetti();
    }
};

TKLDistintaBaseNodo::TKLDistintaBaseNodo(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TKLDistintaBaseNodo::~TKLDistintaBaseNodo() = default;

TKLDistintaBaseNodo::Liste& TKLDistintaBaseNodo::ScriviListe() {
    if (!FListe) FListe = std::make_unique<Liste>();
    return *FListe;
}

TKLListaDistintaBaseNodo& TKLDistintaBaseNodo::NodiCollapsed() {
    return ScriviListe().NodiCollapsed;
}

TKLListaDistintaBaseNodo& TKLDistintaBaseNodo::NodiCollapsedFigli() {
    return ScriviListe().NodiCollapsedFigli;
}

rtl::ObjectDictionary<std::string, TKLDBAlternativaDistinta>& TKLDistintaBaseNodo::ListaAlternativa() {
    return ScriviListe().ListaAlternativa;
}

TKLDBNodoListaNota& TKLDistintaBaseNodo::ListaNote() {
    return ScriviListe().ListaNote;
}

TKLDBNodoListaIdxPartNumberGrafico& TKLDistintaBaseNodo::ListaIdx() {
    return ScriviListe().ListaIdx;
}

tstringlistW9& TKLDistintaBaseNodo::MsgCategorieObbligatorieAssenti() {
    return ScriviListe().MsgCategorieObbligatorieAssenti;
}

int TKLDistintaBaseNodo::NumeroNodiCollapsed() const {
    return FListe ? FListe->NodiCollapsed.Count() : 0;
}

int TKLDistintaBaseNodo::NumeroNote() const {
    return FListe ? FListe->ListaNote.Count() : 0;
}

int TKLDistintaBaseNodo::NumeroAlternative() const {
    return FListe ? FListe->ListaAlternativa.Count() : 0;
}

TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetNodoCollapsed(int Pn_idx) const {
    if (!FListe) return TKLListaDistintaBaseNodo().GetNodo(Pn_idx); // raises EListError
    return FListe->NodiCollapsed.GetNodo(Pn_idx);
}

TKLDBAlternativaDistinta* TKLDistintaBaseNodo::OBJAlternativaDaEsplodere() const {
    return FListe ? FListe->OBJAlternativaDaEsplodere : nullptr;
}

void TKLDistintaBaseNodo::SetOBJAlternativaDaEsplodere(TKLDBAlternativaDistinta* PAlternativa) {
    if (PAlternativa == nullptr && !FListe) return;
    ScriviListe().OBJAlternativaDaEsplodere = PAlternativa;
}

TObjectW9MTest* TKLDistintaBaseNodo::PrezzoListino() const {
    return FListe ? FListe->PrezzoListino.get() : nullptr;
}

void TKLDistintaBaseNodo::SetPrezzoListino(std::unique_ptr<TObjectW9MTest> PPrezzoListino) {
    if (PPrezzoListino == nullptr && !FListe) return;
    ScriviListe().PrezzoListino = std::move(PPrezzoListino);
}

TKLdmSchedaTecnica& TKLDistintaBaseNodo::SchedaEsplosa() {
    if (!FSchedaEsplosa) {
        FSchedaEsplosa = std::make_unique<TKLdmSchedaTecnica>(FGestoreConnessioni);
        FSchedaEsplosa->Associa = false;
    }
    return *FSchedaEsplosa;
}

void TKLDistintaBaseNodo::Setc_articolo_componente(const std::string& Value) {
    Setc_articolo_alias(Value);
    if (Fc_articolo_componente == Value) return;
    Fc_articolo_componente = Value;
    FModificato = true;
}

// ---- tree queries

TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetUltimoFiglio() const {
    return KLUltimoFiglio(this);
}

TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetNodoPadreNoCollassa() const {
    TKLDistintaBaseNodo* padre = FNodoPadre;
    while (padre != nullptr && padre->fg_collassa_phantom() == 2)
        padre = padre->FNodoPadre;
    return padre;
}

TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetNodoPadreCollassa() const {
    return FNodoPadre != nullptr && FNodoPadre->fg_collassa_phantom() == 2 ? FNodoPadre : nullptr;
}

TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetNodoFiglioCiclo() const {
    for (int i = 0; i < NumeroNodiCollapsed(); ++i) {
        TKLDistintaBaseNodo* collassato = GetNodoCollapsed(i);
        if (collassato->FNodoFiglio != nullptr) return collassato;
    }
    return FNodoFiglio;
}

// ---- building and changing the tree

TKLDistintaBaseNodo* TKLDistintaBaseNodo::New() {
    FNodo = new TKLDistintaBaseNodo(FGestoreConnessioni);
    return FNodo;
}

TKLDistintaBaseNodo* TKLDistintaBaseNodo::AddFiglio(TKLDistintaBaseNodo* Nodo) {
    return AddFiglioDopo(Nodo, Nodo->GetUltimoFiglio());
}

TKLDistintaBaseNodo* TKLDistintaBaseNodo::AddFiglioDopo(TKLDistintaBaseNodo* Nodo,
                                                        TKLDistintaBaseNodo* PUltimo) {
    TKLDistintaBaseNodo* nuovo = New();
    KLAppendiFiglioDopo(Nodo, KLUltimoFiglioNoto(Nodo, PUltimo), nuovo);
    nuovo->Setn_progressivo_sequenza(Nodo->n_progressivo_sequenza());
    nuovo->Setn_progressivo_modulo(Nodo->n_progressivo_modulo());
    return nuovo;
}

bool TKLDistintaBaseNodo::FiglioGiaSpostato(const TKLDistintaBaseNodo* PNodo) const {
    if (!FListe) return false;
    if (FListe->NodiCollapsedFigli.Contiene(PNodo)) return true;
    for (int i = 0; i < FListe->NodiCollapsed.Count(); ++i)
        if (FListe->NodiCollapsed.GetNodo(i)->FiglioGiaSpostato(PNodo)) return true;
    return false;
}

void TKLDistintaBaseNodo::Collapse() {
    TKLDistintaBaseNodo* const padre = FNodoPadre;
    if (padre != nullptr && padre->FListe && padre->FListe->NodiCollapsed.Contiene(this)) return;

    TKLDistintaBaseNodo* const precedente = FNodoPrecedente;
    TKLDistintaBaseNodo* const successivo = FNodoSuccessivo;
    TKLDistintaBaseNodo* const primo = FNodoFiglio;
    TKLDistintaBaseNodo* const ultimo = GetUltimoFiglio();

    SetHoFigliInCollapsed(primo != nullptr);
    for (TKLDistintaBaseNodo* figlio = primo; figlio != nullptr; figlio = figlio->FNodoSuccessivo)
        if (!FiglioGiaSpostato(figlio)) NodiCollapsedFigli().AddNodo(figlio);

    if (precedente || successivo || padre || primo || ultimo) {
        TKLDistintaBaseNodo* aggancio;
        if (precedente == padre) {
            if (padre) padre->FNodoFiglio = primo ? primo : successivo;
            aggancio = padre;
        } else {
            precedente->FNodoSuccessivo = primo ? primo : successivo;
            if (!primo && successivo) successivo->FNodoPrecedente = precedente;
            aggancio = precedente;
        }
        if (primo) primo->FNodoPrecedente = aggancio;
        if (successivo) successivo->FNodoPrecedente = ultimo ? ultimo : precedente;
        if (ultimo) ultimo->FNodoSuccessivo = successivo;
        for (TKLDistintaBaseNodo* nodo = primo; nodo != nullptr; nodo = nodo->FNodoSuccessivo)
            nodo->FNodoPadre = padre;
    }
    if (padre) padre->NodiCollapsed().AddNodo(this);
}

void TKLDistintaBaseNodo::Delete() {
    KLScollega(this);
    KLLiberaSottoalbero(this);
}

void TKLDistintaBaseNodo::DeleteFigli() {
    KLLiberaFigli(this);
}

// ---- computed data

const std::string& TKLDistintaBaseNodo::c_um_tecnica() {
    if (!Fc_um_tecnica.empty()) return Fc_um_tecnica;
    TKLArticoli articolo(FGestoreConnessioni);
    articolo.SetArticolo(Fc_articolo_componente);
    articolo.SetScheda("");
    if (articolo.CercaArticoloGestionali("*", "*", "*", nullptr, nullptr, true, 0, 0, 0)) {
        const std::string sigle[3] = {articolo.c_sigla_dim1(), articolo.c_sigla_dim2(),
                                      articolo.c_sigla_dim3()};
        const double dimensioni[3] = {articolo.n_dim1(), articolo.n_dim2(), articolo.n_dim3()};
        const int assi[3] = {articolo.fg_coord_spaziale_1(), articolo.fg_coord_spaziale_2(),
                             articolo.fg_coord_spaziale_3()};
        Fc_fattore_conversione = articolo.c_fattore_conversione();
        Fsg_um_dim1_esploso = sigle[0];
        Fsg_um_dim2_esploso = sigle[1];
        Fsg_um_dim3_esploso = sigle[2];
        Fn_dim_1_esp = Fn_dim_1_esp_rid = dimensioni[0];
        Fn_dim_2_esp = Fn_dim_2_esp_rid = dimensioni[1];
        Fn_dim_3_esp = Fn_dim_3_esp_rid = dimensioni[2];
        Fpc_sfrido = articolo.Dati().pc_sfrido;
        for (int i = 0; i < 3; ++i) {
            switch (assi[i]) {
            case 0:
                Fn_dim_x_orig = dimensioni[i];
                Fsg_um_dimx_esploso = sigle[i];
                break;
            case 1:
                Fn_dim_y_orig = dimensioni[i];
                Fsg_um_dimy_esploso = sigle[i];
                break;
            case 2:
                Fn_dim_z_orig = dimensioni[i];
                Fsg_um_dimz_esploso = sigle[i];
                break;
            default:
                break;
            }
        }
        Fc_um_dim_esploso = articolo.Dati().c_um_dimensioni;
        Fc_um_tecnica = articolo.c_um_tecnica();
    } else {
        Fn_dim_1_esp = Fn_dim_2_esp = Fn_dim_3_esp = 0;
        Fn_dim_1_esp_rid = Fn_dim_2_esp_rid = Fn_dim_3_esp_rid = 0;
        Fn_dim_x_orig = Fn_dim_y_orig = Fn_dim_z_orig = 0;
        Fsg_um_dim1_esploso = Fsg_um_dim2_esploso = Fsg_um_dim3_esploso = "*";
        Fsg_um_dimx_esploso = Fsg_um_dimy_esploso = Fsg_um_dimz_esploso = "*";
        Fc_um_dim_esploso = "*";
        Fpc_sfrido = 0;
        Fc_um_tecnica = "*";
    }
    return Fc_um_tecnica;
}

std::string TKLDistintaBaseNodo::ModelloProgenitore() const {
    // A node whose sheet was never made has the empty model of a new sheet.
    const auto modelloDi = [](const TKLDistintaBaseNodo* nodo) {
        return nodo->FSchedaEsplosa ? nodo->FSchedaEsplosa->GetModello() : std::string();
    };
    std::string modello = modelloDi(this);
    for (const TKLDistintaBaseNodo* padre = FNodoPadre; modello == "*" && padre != nullptr;
         padre = padre->FNodoPadre)
        modello = modelloDi(padre);
    return modello;
}

void TKLDistintaBaseNodo::AssegnaPartNumberDaRadice() {
    if (Fc_radice.empty() || nIDX() != 0) return;
    for (TKLDistintaBaseNodo* antenato = FNodoPadre; antenato != nullptr; antenato = antenato->FNodoPadre) {
        if (!antenato->FListe) continue;
        TKLDBNodoListaIdxPartNumberGrafico& lista = antenato->FListe->ListaIdx;
        if (lista.IndexOf(Fc_radice) < 0) continue;
        Setpart_number_proprio(lista.EstraiPartNumber(Fc_radice));
        return;
    }
}
