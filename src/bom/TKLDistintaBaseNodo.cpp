/*
 * Implements one node of a bill-of-materials tree linked by raw parent, first-child, previous and
 * next pointers, together with the lists a node may carry. New nodes enter through AddFiglio or
 * AddFiglioDopo; Collapse takes a node out of the sibling chain, moves its children up into its
 * place and hands the node to its parent's NodiCollapsed list. The lists live in a Liste block
 * that is allocated on first write, so a node without them costs one pointer and the const queries
 * treat a missing block as empty. The remaining methods derive data: some climb the parent links
 * for inherited values, one fills dimension fields from an article lookup, and others translate
 * between dimension numbers 1 to 3 and spatial or graphic axes.
 */
#include "bom/TKLDistintaBaseNodo.h"

#include "bom/KLAlbero.h"
#include "catalogue/TKLArticoli.h"
#include "catalogue/TKLdmSchedaTecnica.h"

#include <utility>
#include <vector>

// ---------------------------------------------------------------- companion lists

TKLDBNodoNota* TKLDBNodoListaNota::AddNota(std::unique_ptr<TKLDBNodoNota> PNota) {
    // The pointer is released only after AddObject has returned, so a throw while the list grows
    // still frees the note. The returned pointer is borrowed: the list's notes are freed by the
    // Liste destructor.
    AddObject("", PNota.get());
    return PNota.release();
}

TKLDBNodoNota* TKLDBNodoListaNota::GetNota(int Pn_idx) const {
    // The cast is unchecked and relies on the list holding nothing but TKLDBNodoNota objects.
    return static_cast<TKLDBNodoNota*>(Objects(Pn_idx));
}

TKLDistintaBaseNodo* TKLListaDistintaBaseNodo::GetNodo(int Pn_idx) const {
    return static_cast<TKLDistintaBaseNodo*>(Objects(Pn_idx));
}

namespace {

// Wraps a string in an object so that it can sit in the object slot of a string list, keyed by the
// root code.
class PartNumberGrafico : public TObjectW9 {
public:
    explicit PartNumberGrafico(std::string Ppart_number) : part_number(std::move(Ppart_number)) {}
    std::string part_number;
};

} // namespace

// Queues a part number under a root code until EstraiPartNumber takes it out again.
void TKLDBNodoListaIdxPartNumberGrafico::AddPartNumber(const std::string& Pc_radice,
                                                       const std::string& Ppart_number) {
    auto voce = std::make_unique<PartNumberGrafico>(Ppart_number);
    AddObject(Pc_radice, voce.get());
    // Ownership passes to the list entry only here, once the insertion can no longer throw.
    voce.release();
}

// Reads and consumes in one step: the entry leaves the list, so with a single entry for a root a
// second call answers "-1", the same text as for an unknown root.
std::string TKLDBNodoListaIdxPartNumberGrafico::EstraiPartNumber(const std::string& Pc_radice) {
    const int indice = IndexOf(Pc_radice);
    if (indice < 0) return "-1";
    // The object is taken over before Delete drops the entry, because the part number is still
    // read from it afterwards; it is freed when the method returns.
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
    // Borrowed pointer, not freed by this block.
    TKLDBAlternativaDistinta* OBJAlternativaDaEsplodere = nullptr;
    std::unique_ptr<TObjectW9MTest> PrezzoListino;

    // Frees the notes and the collapsed nodes; NodiCollapsedFigli is left alone because its nodes
    // are still owned by the tree.
    ~Liste() {
        ListaNote.LiberaOggetti();
        for (int i = 0; i < NodiCollapsed.Count(); ++i) {
            TKLDistintaBaseNodo* nodo = NodiCollapsed.GetNodo(i);
            // Collapse leaves a collapsed node's own links pointing at nodes of the live tree.
            // They are cleared before the nodes are freed, so that nothing can be reached through
            // them during destruction.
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

// Defaulted here and not inline because Liste is a complete type only in this file, and destroying
// the node destroys its lists.
TKLDistintaBaseNodo::~TKLDistintaBaseNodo() = default;

// Copies by assigning the fields directly, not through setters, so the copy itself does not mark
// the node as modified; FModificato simply takes the source's value. Each optional group is
// cloned, so the two nodes do not share one, and a group the source lacks is reset here too.
void TKLDistintaBaseNodo::CopyDataFrom(const TKLDistintaBaseNodo& PAltro) {
// The field lists are macros that call this one per entry: an entry named x expands to Fx =
// PAltro.Fx, so a field added to the list is copied without touching this method.
#define KL_NODO_COPIA_CAMPO(k, n, d, t) F##n = PAltro.F##n;
    KL_NODO_CAMPI_DIRETTI(KL_NODO_COPIA_CAMPO)
#undef KL_NODO_COPIA_CAMPO
#define KL_NODO_COPIA_GRUPPO(G, LISTA)                                                                       \
    FGruppo##G = PAltro.FGruppo##G ? std::make_unique<Gruppo##G>(*PAltro.FGruppo##G) : nullptr;
    KL_NODO_GRUPPI(KL_NODO_COPIA_GRUPPO)
#undef KL_NODO_COPIA_GRUPPO
    FGruppoGestione =
        PAltro.FGruppoGestione ? std::make_unique<GruppoGestione>(*PAltro.FGruppoGestione) : nullptr;
    Fc_articolo_componente = PAltro.Fc_articolo_componente;
    Fc_um_tecnica = PAltro.Fc_um_tecnica;
    FTipoNodo = PAltro.FTipoNodo;
    FModificato = PAltro.FModificato;
}

// Single point where the block is created. The reference accessors below all go through it, so
// even reading through them allocates; code that only wants to know whether something is there
// should use the Numero queries, which do not.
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

// Without a block every index is out of range, so the request goes to an empty temporary list and
// the caller gets the same exception as for a bad index in a real one.
TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetNodoCollapsed(int Pn_idx) const {
    if (!FListe) return TKLListaDistintaBaseNodo().GetNodo(Pn_idx); // raises EListError
    return FListe->NodiCollapsed.GetNodo(Pn_idx);
}

TKLDBAlternativaDistinta* TKLDistintaBaseNodo::OBJAlternativaDaEsplodere() const {
    return FListe ? FListe->OBJAlternativaDaEsplodere : nullptr;
}

void TKLDistintaBaseNodo::SetOBJAlternativaDaEsplodere(TKLDBAlternativaDistinta* PAlternativa) {
    // Null is already what the getter answers when there is no block, so none is allocated just to
    // store it.
    if (PAlternativa == nullptr && !FListe) return;
    ScriviListe().OBJAlternativaDaEsplodere = PAlternativa;
}

TObjectW9MTest* TKLDistintaBaseNodo::PrezzoListino() const {
    return FListe ? FListe->PrezzoListino.get() : nullptr;
}

// Takes ownership and destroys the previous object, so a pointer obtained earlier from
// PrezzoListino() must not be used after this call.
void TKLDistintaBaseNodo::SetPrezzoListino(std::unique_ptr<TObjectW9MTest> PPrezzoListino) {
    if (PPrezzoListino == nullptr && !FListe) return;
    ScriviListe().PrezzoListino = std::move(PPrezzoListino);
}

// Creates the sheet on first use and keeps it. Queries that must not create one, such as
// ModelloProgenitore, test FSchedaEsplosa directly.
TKLdmSchedaTecnica& TKLDistintaBaseNodo::SchedaEsplosa() {
    if (!FSchedaEsplosa) {
        FSchedaEsplosa = std::make_shared<TKLdmSchedaTecnica>(FGestoreConnessioni);
        FSchedaEsplosa->Associa = false;
    }
    return *FSchedaEsplosa;
}

void TKLDistintaBaseNodo::Setc_articolo_componente(const std::string& Value) {
    // Runs before the equality test, so the alias is set to the component code even when the
    // component itself does not change.
    Setc_articolo_alias(Value);
    if (Fc_articolo_componente == Value) return;
    Fc_articolo_componente = Value;
    FModificato = true;
}

// ---- tree queries

TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetUltimoFiglio() const {
    return LastChild(this);
}

// Climbs past every consecutive ancestor whose flag is 2 and may return null. With parent A (2),
// grandparent B (2) and then C (0) it returns C, whereas GetNodoPadreCollassa looks one level up
// only and returns A.
TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetNodoPadreNoCollassa() const {
    TKLDistintaBaseNodo* padre = FNodoPadre;
    while (padre != nullptr && padre->fg_collassa_phantom() == 2)
        padre = padre->FNodoPadre;
    return padre;
}

TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetNodoPadreCollassa() const {
    return FNodoPadre != nullptr && FNodoPadre->fg_collassa_phantom() == 2 ? FNodoPadre : nullptr;
}

// A collapsed node keeps its child link after Collapse, so the first one that still has children
// is preferred over the real first child. Once DetachCollapsedNodes has cleared those links, the
// answer is FNodoFiglio.
TKLDistintaBaseNodo* TKLDistintaBaseNodo::GetNodoFiglioCiclo() const {
    for (int i = 0; i < NumeroNodiCollapsed(); ++i) {
        TKLDistintaBaseNodo* collassato = GetNodoCollapsed(i);
        if (collassato->FNodoFiglio != nullptr) return collassato;
    }
    return FNodoFiglio;
}

// ---- building and changing the tree

TKLDistintaBaseNodo* TKLDistintaBaseNodo::New() {
    // The node is not linked to anything yet, and FNodo is overwritten by the next call without
    // freeing the earlier node, so the caller has to attach it to a tree.
    FNodo = new TKLDistintaBaseNodo(FGestoreConnessioni);
    return FNodo;
}

// The child goes under Nodo, not under this node, which only creates it and remembers it in FNodo.
TKLDistintaBaseNodo* TKLDistintaBaseNodo::AddFiglio(TKLDistintaBaseNodo* Nodo) {
    return AddFiglioDopo(Nodo, Nodo->GetUltimoFiglio());
}

TKLDistintaBaseNodo* TKLDistintaBaseNodo::AddFiglioDopo(TKLDistintaBaseNodo* Nodo,
                                                        TKLDistintaBaseNodo* PUltimo) {
    TKLDistintaBaseNodo* nuovo = New();
    AppendChildAfter(Nodo, LastChildFrom(Nodo, PUltimo), nuovo);
    // The new child starts with its parent's two progressive numbers.
    nuovo->Setn_progressivo_sequenza(Nodo->n_progressivo_sequenza());
    nuovo->Setn_progressivo_modulo(Nodo->n_progressivo_modulo());
    return nuovo;
}

// Searches the children recorded by the nodes collapsed into this one, at any depth. It reads
// FListe directly so that the search allocates nothing.
bool TKLDistintaBaseNodo::EUnFiglioDeiCollapsed(const TKLDistintaBaseNodo* PNodo) const {
    if (!FListe) return false;
    if (FListe->NodiCollapsedFigli.Contiene(PNodo)) return true;
    for (int i = 0; i < FListe->NodiCollapsed.Count(); ++i)
        if (FListe->NodiCollapsed.GetNodo(i)->EUnFiglioDeiCollapsed(PNodo)) return true;
    return false;
}

// Example: P has children A, B, C and B has b1, b2. Collapsing B gives P the chain A, b1, b2, C,
// and B moves to P's NodiCollapsed. B's own links are not changed, which GetNodoFiglioCiclo relies
// on.
void TKLDistintaBaseNodo::Collapse() {
    TKLDistintaBaseNodo* const padre = FNodoPadre;
    // A repeated call must stop here: the stale links would splice the neighbours a second time
    // and the node would be owned twice by the list.
    if (padre != nullptr && padre->FListe && padre->FListe->NodiCollapsed.Contiene(this)) return;

    TKLDistintaBaseNodo* const precedente = FNodoPrecedente;
    TKLDistintaBaseNodo* const successivo = FNodoSuccessivo;
    TKLDistintaBaseNodo* const primo = FNodoFiglio;
    TKLDistintaBaseNodo* const ultimo = GetUltimoFiglio();

    SetHoFigliInCollapsed(primo != nullptr);
    // This must run before the relinking below, which joins the last child to the following
    // sibling; afterwards the loop would also record the siblings. Children that came up from an
    // already collapsed node are skipped, since that node has them on record.
    for (TKLDistintaBaseNodo* figlio = primo; figlio != nullptr; figlio = figlio->FNodoSuccessivo)
        if (!EUnFiglioDeiCollapsed(figlio)) NodiCollapsedFigli().AddNodo(figlio);

    if (precedente || successivo || padre || primo || ultimo) {
        TKLDistintaBaseNodo* aggancio;
        // A first child has its parent as previous node, so equality here means the parent's child
        // link must change instead of a sibling's next link. For a root both are null and there is
        // nothing to update before it.
        if (precedente == padre) {
            if (padre) padre->FNodoFiglio = primo ? primo : successivo;
            aggancio = padre;
        } else {
            precedente->FNodoSuccessivo = primo ? primo : successivo;
            if (!primo && successivo) successivo->FNodoPrecedente = precedente;
            aggancio = precedente;
        }
        if (primo) primo->FNodoPrecedente = aggancio;
        // With no children the following sibling is tied straight back to the preceding node,
        // which is the parent when this was the first child.
        if (successivo) successivo->FNodoPrecedente = ultimo ? ultimo : precedente;
        if (ultimo) ultimo->FNodoSuccessivo = successivo;
        // The chain now runs on into the old following siblings; they already have this parent, so
        // writing it again changes nothing.
        for (TKLDistintaBaseNodo* nodo = primo; nodo != nullptr; nodo = nodo->FNodoSuccessivo)
            nodo->FNodoPadre = padre;
    }
    if (padre) padre->NodiCollapsed().AddNodo(this);
}

void TKLDistintaBaseNodo::Delete() {
    // Unlinking comes first because it needs this node's links. The node must not be used after
    // Delete returns.
    UnlinkSibling(this);
    FreeSubtree(this);
}

void TKLDistintaBaseNodo::DeleteFigli() {
    FreeChildren(this);
}

// Cuts every node collapsed below this one, at any depth, off from the live tree while leaving it
// in its owner's NodiCollapsed. Parent links are kept, and this node's own links are not touched.
void TKLDistintaBaseNodo::DetachCollapsedNodes() {
    // The collapsed nodes form a tree of their own through the lists, walked without recursion.
    std::vector<TKLDistintaBaseNodo*> daVisitare{this};
    while (!daVisitare.empty()) {
        const TKLDistintaBaseNodo* nodo = daVisitare.back();
        daVisitare.pop_back();
        for (int i = 0; i < nodo->NumeroNodiCollapsed(); ++i) {
            TKLDistintaBaseNodo* collassato = nodo->GetNodoCollapsed(i);
            collassato->FNodoFiglio = nullptr;
            collassato->FNodoPrecedente = nullptr;
            collassato->FNodoSuccessivo = nullptr;
            // Tested directly because the NodiCollapsedFigli() accessor would allocate a block
            // only to clear it.
            if (collassato->FListe) collassato->FListe->NodiCollapsedFigli.Clear();
            daVisitare.push_back(collassato);
        }
    }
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
        // The _rid values start equal to the full dimensions.
        Fn_dim_1_esp = Fn_dim_1_esp_rid = dimensioni[0];
        Fn_dim_2_esp = Fn_dim_2_esp_rid = dimensioni[1];
        Fn_dim_3_esp = Fn_dim_3_esp_rid = dimensioni[2];
        Fpc_sfrido = articolo.Dati().pc_sfrido;
        // Spreads the three dimensions over the axes: with codes 2, 0, 1, dimension 1 goes to z, 2
        // to x and 3 to y. If two dimensions share an axis the later one wins, and an axis without
        // a dimension keeps its previous value.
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
        // Storing "*" instead of leaving the unit empty keeps a failed lookup from being repeated
        // on each call.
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
    // Only "*" means to ask the parent; an empty model ends the climb and is returned. With "*" on
    // the node and its parent and "M1" on the grandparent the result is "M1", and if every level
    // has "*" the result is "*".
    for (const TKLDistintaBaseNodo* padre = FNodoPadre; modello == "*" && padre != nullptr;
         padre = padre->FNodoPadre)
        modello = modelloDi(padre);
    return modello;
}

// Gives the node a part number queued by the nearest ancestor that has one for its root. The entry
// is used up, so another node with the same root gets the next entry or one from higher up. If no
// ancestor has one, the current part number stays.
void TKLDistintaBaseNodo::AssegnaPartNumberDaRadice() {
    if (Fc_radice.empty() || nIDX() != 0) return;
    for (TKLDistintaBaseNodo* antenato = FNodoPadre; antenato != nullptr; antenato = antenato->FNodoPadre) {
        if (!antenato->FListe) continue;
        TKLDBNodoListaIdxPartNumberGrafico& lista = antenato->FListe->ListaIdx;
        // Checking first lets the search go on to the next ancestor and keeps the "-1" of a
        // missing entry from being stored as a part number.
        if (lista.IndexOf(Fc_radice) < 0) continue;
        Setpart_number_proprio(lista.EstraiPartNumber(Fc_radice));
        return;
    }
}

// ---------------------------------------------------------------- computed accessors

namespace {

// Pads with blanks but never cuts: "AB" under label "F" with width 3 gives "FAB ", while a longer
// value shifts the columns after it.
void Colonna(std::string& PTesto, const char* PEtichetta, const std::string& PValore,
             std::size_t PLarghezza) {
    PTesto += PEtichetta;
    PTesto += PValore;
    if (PValore.size() < PLarghezza) PTesto.append(PLarghezza - PValore.size(), ' ');
}

} // namespace

// The labels, their order and the widths together define the key, so changing any of them changes
// every id. When all values fit, the result has 89 characters, 12 of labels and 77 of columns.
std::string TKLDistintaBaseNodo::Getid_nodo_distinta() const {
    std::string id;
    Colonna(id, "AP", Fc_articolo_padre, 16);
    Colonna(id, "F", Fc_famiglia, 3);
    Colonna(id, "M", Fc_modello, 6);
    Colonna(id, "SP", Fc_scheda_padre, 8);
    Colonna(id, "AC", Fc_articolo_componente, 16);
    Colonna(id, "SC", Fc_scheda_componente, 8);
    Colonna(id, "S", std::to_string(Fn_sequenza), 10);
    Colonna(id, "N", std::to_string(Fn_inc_esc_dim_padre), 10);
    return id;
}

namespace {

// The number (0 to 2) of the first dimension on the axis, -1 when none is.
int DimensioneSuAsse(const TKLDistintaBaseNodo& PNodo, int PAsse) {
    const int codici[3] = {PNodo.fg_coord_spaziale_1(), PNodo.fg_coord_spaziale_2(),
                           PNodo.fg_coord_spaziale_3()};
    for (int n = 0; n < 3; ++n)
        if (codici[n] == PAsse) return n;
    return -1;
}

// PValore is called only with an index from 0 to 2, so it can index an array without a check.
template <class T, class F> T PerAsse(const TKLDistintaBaseNodo& PNodo, int PAsse, T PDefault, F PValore) {
    const int n = DimensioneSuAsse(PNodo, PAsse);
    return n < 0 ? PDefault : PValore(n);
}

int CodiceAsse(const TKLDistintaBaseNodo& PNodo, int PAsse) {
    return DimensioneSuAsse(PNodo, PAsse) < 0 ? 0 : PAsse;
}

// Goes from graphic code to dimension and from there to the spatial axis. With graphic codes 1, 0,
// 2 and axes 2, 0, 1, code 1 matches dimension 1 and gives axis 2. No match gives 0, which cannot
// be told apart from axis 0.
int CodiceGrafico(const TKLDistintaBaseNodo& PNodo, int PCodice) {
    const int grafici[3] = {PNodo.fg_coord_spaziale_grafica_1(), PNodo.fg_coord_spaziale_grafica_2(),
                            PNodo.fg_coord_spaziale_grafica_3()};
    const int assi[3] = {PNodo.fg_coord_spaziale_1(), PNodo.fg_coord_spaziale_2(),
                         PNodo.fg_coord_spaziale_3()};
    for (int n = 0; n < 3; ++n)
        if (grafici[n] == PCodice) return assi[n];
    return 0;
}

} // namespace

// Defines one accessor that returns the value of whichever dimension lies on the given axis. The
// trailing arguments must be in the order dimension 1, 2, 3: with axis codes 2, 0, 1, n_dimx_min()
// finds index 1 and returns n_dim2_min().
#define KL_NODO_PER_ASSE(nome, asse, T, predefinito, ...)                                                    \
    T TKLDistintaBaseNodo::nome() const {                                                                    \
        return PerAsse<T>(*this, asse, predefinito, [&](int n) -> T {                                        \
            const T valori[3] = {__VA_ARGS__};                                                               \
            return valori[n];                                                                                \
        });                                                                                                  \
    }
#define KL_NODO_TRE_ASSI(x, y, z, T, predefinito, ...)                                                       \
    KL_NODO_PER_ASSE(x, 0, T, predefinito, __VA_ARGS__)                                                      \
    KL_NODO_PER_ASSE(y, 1, T, predefinito, __VA_ARGS__)                                                      \
    KL_NODO_PER_ASSE(z, 2, T, predefinito, __VA_ARGS__)
KL_NODO_TRE_ASSI(dim_obbligatoriax, dim_obbligatoriay, dim_obbligatoriaz, int, 0, fg_dim_obbligatoria1(),
                 fg_dim_obbligatoria2(), fg_dim_obbligatoria3())
KL_NODO_TRE_ASSI(c_sigla_dimx, c_sigla_dimy, c_sigla_dimz, std::string, std::string(), sg_um_dim1_esploso(),
                 sg_um_dim2_esploso(), sg_um_dim3_esploso())
KL_NODO_TRE_ASSI(n_dimx_min, n_dimy_min, n_dimz_min, double, 0.0, n_dim1_min(), n_dim2_min(), n_dim3_min())
KL_NODO_TRE_ASSI(n_dimx_max, n_dimy_max, n_dimz_max, double, 0.0, n_dim1_max(), n_dim2_max(), n_dim3_max())
#undef KL_NODO_TRE_ASSI
#undef KL_NODO_PER_ASSE

// The axis code when a dimension lies on the axis, else 0 (so x answers 0 either way).
int TKLDistintaBaseNodo::fg_coord_spaziale_x() const {
    return CodiceAsse(*this, 0);
}
int TKLDistintaBaseNodo::fg_coord_spaziale_y() const {
    return CodiceAsse(*this, 1);
}
int TKLDistintaBaseNodo::fg_coord_spaziale_z() const {
    return CodiceAsse(*this, 2);
}
int TKLDistintaBaseNodo::fg_coord_spaziale_grafica_lung() const {
    return CodiceGrafico(*this, 0);
}
int TKLDistintaBaseNodo::fg_coord_spaziale_grafica_larg() const {
    return CodiceGrafico(*this, 1);
}
int TKLDistintaBaseNodo::fg_coord_spaziale_grafica_prof() const {
    return CodiceGrafico(*this, 2);
}

// Writes a graphic measure to the effective size of the matching spatial axis: with graphic codes
// 0, 1, 2 and axes 1, 0, 2, "c_lung" sets the y size. PNome must not be null.
void TKLDistintaBaseNodo::CopiaDimensioneGrafica(const char* PNome, double Value) {
    const std::string nome = PNome;
    // Every name other than the two tested counts as code 2.
    const int codice = nome == "c_lung" ? 0 : nome == "c_larg" ? 1 : 2;
    const int grafici[3] = {fg_coord_spaziale_grafica_1(), fg_coord_spaziale_grafica_2(),
                            fg_coord_spaziale_grafica_3()};
    const int assi[3] = {Ffg_coord_spaziale_1, Ffg_coord_spaziale_2, Ffg_coord_spaziale_3};
    for (int n = 0; n < 3; ++n) {
        // The loop does not stop at the first match, so each dimension with this graphic code is
        // written; one whose axis is not 0, 1 or 2 writes nothing.
        if (grafici[n] != codice) continue;
        if (assi[n] == 0) Setn_dim_x_eff(Value);
        if (assi[n] == 1) Setn_dim_y_eff(Value);
        if (assi[n] == 2) Setn_dim_z_eff(Value);
    }
}

// With the flag at 1 the nearest ancestor's non-empty text replaces this node's own, even when the
// node already has one. If no ancestor has text, the node keeps what it had.
void TKLDistintaBaseNodo::EreditaInformazione1() {
    if (Ffg_eredita_informazione_1 != 1) return;
    for (const TKLDistintaBaseNodo* a = FNodoPadre; a != nullptr; a = a->FNodoPadre)
        if (!a->Finformazione_1.empty()) {
            Setinformazione_1(a->Finformazione_1);
            return;
        }
}
