/*
 * Serves article views and search groups from three in-memory maps, going to the database only on
 * a miss. Each view getter builds a text key and hands Ottieni a callable with the search to run,
 * so holding, failing and storing are decided in one place. Search groups bypass Ottieni: they are
 * plain strings read by a query here. LiberaOggetti empties all three maps together.
 */
#include "catalogue/TKLListaArticoloMultipla.h"

#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

namespace {

// Each code sits inside its own tag, so an empty one still leaves its place: "", "A1" and "S2"
// give "M<>A<A1>S<S2>". The 9 reserved is the fixed text: 2 for "M<", 3 each for ">A<" and ">S<",
// 1 for the last ">".
std::string Chiave(const std::string& PMagazzino, const std::string& PArticolo, const std::string& PScheda) {
    std::string k;
    k.reserve(9 + PMagazzino.size() + PArticolo.size() + PScheda.size());
    k += "M<";
    k += PMagazzino;
    k += ">A<";
    k += PArticolo;
    k += ">S<";
    k += PScheda;
    k += '>';
    return k;
}

} // namespace

TKLListaArticoloMultipla::TKLListaArticoloMultipla(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TKLListaArticoloMultipla::~TKLListaArticoloMultipla() = default;

template <class Vista, class Ricerca>
Vista* TKLListaArticoloMultipla::Ottieni(std::unordered_map<std::string, std::unique_ptr<Vista>>& PLista,
                                         const std::string& PChiave, const std::string& Pc_articolo,
                                         const std::string* Pc_scheda, Ricerca PRicerca, bool PObbligatorio) {
    // On a hit PRicerca does not run, so the view comes back as its first search left it.
    if (auto i = PLista.find(PChiave); i != PLista.end()) return i->second.get();
    auto vista = std::make_unique<Vista>(FGestoreConnessioni);
    vista->SetArticolo(Pc_articolo);
    // Null means no sheet is set at all; an empty string is still passed on to the view.
    if (Pc_scheda != nullptr) vista->SetScheda(*Pc_scheda);
    // Kept only once found: a failed lookup is asked again by the next request.
    if (!PRicerca(*vista)) {
        if (!PObbligatorio) return nullptr;
        // The message is read here because the throw destroys the view.
        throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                      ClassName, 100047, {vista->GetMessaggio()});
    }
    // Kept for its fields: the rows of the rules its lookup read are not needed again.
    vista->ReleaseQueries();
    // Taken before the move, which leaves vista null. The pointer survives a rehash, since the map
    // moves only the unique_ptr and not the view.
    Vista* v = vista.get();
    PLista.emplace(PChiave, std::move(vista));
    return v;
}

TKLArticoliEsp* TKLListaArticoloMultipla::GetArticoloEsploso(const std::string& Pc_articolo,
                                                             const std::string& Pc_scheda) {
    return Ottieni(FListaESP, Chiave("", Pc_articolo, Pc_scheda), Pc_articolo, &Pc_scheda,
                   [](TKLArticoliEsp& v) { return v.CercaArticolo(); });
}

bool TKLListaArticoloMultipla::AssociaArticoloScheda(const std::string& Pc_articolo,
                                                     const std::string& Pc_scheda) {
    // Shares key and search with GetArticoloEsploso, so whichever runs first spares the other its
    // lookup. The final false turns a failed search into null instead of an exception.
    return Ottieni(
               FListaESP, Chiave("", Pc_articolo, Pc_scheda), Pc_articolo, &Pc_scheda,
               [](TKLArticoliEsp& v) { return v.CercaArticolo(); }, false) != nullptr;
}

TKLArticoliEsp* TKLListaArticoloMultipla::GetArticoloMagazzinoEsploso(const std::string& Pc_magazzino,
                                                                      const std::string& Pc_articolo,
                                                                      const std::string& Pc_scheda) {
    // With an empty warehouse, a view already held by GetArticoloEsploso is returned and the
    // warehouse search is skipped.
    return Ottieni(FListaESP, Chiave(Pc_magazzino, Pc_articolo, Pc_scheda), Pc_articolo, &Pc_scheda,
                   [&Pc_magazzino](TKLArticoliEsp& v) { return v.CercaArticoloInMagazzino(Pc_magazzino); });
}

TKLArticoli* TKLListaArticoloMultipla::GetArticoloGenerale(const std::string& Pc_articolo) {
    return Ottieni(FLista, Chiave("", Pc_articolo, ""), Pc_articolo, nullptr,
                   [](TKLArticoli& v) { return v.CercaArticoloGenerali(); });
}

std::string TKLListaArticoloMultipla::GetArticoloc_gruppo_ricerca(const std::string& Pc_articolo) {
    const std::string chiave = "A<" + Pc_articolo + ">";
    if (auto i = FListac_gruppo_ricerca.find(chiave); i != FListac_gruppo_ricerca.end()) return i->second;
    TQueryW9 q;
    q.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    q.SQL.Add(KL_SQL("SELECT C.c_gruppo_ricerca FROM art_generali C WHERE C.c_articolo = :c_articolo "));
    q.ParamByName("c_articolo")->SetAsAnsiString(Pc_articolo);
    q.Open();
    // Stands unless a row is found. Unlike a failed view lookup, this "*" is stored too, so an
    // article created later keeps answering "*" until LiberaOggetti.
    std::string gruppo = "*";
    if (!q.IsEmpty()) gruppo = FieldText(q, "c_gruppo_ricerca");
    FListac_gruppo_ricerca.emplace(chiave, gruppo);
    return gruppo;
}

void TKLListaArticoloMultipla::LiberaOggetti() {
    FLista.clear();
    FListaESP.clear();
    FListac_gruppo_ricerca.clear();
}
