#pragma once
// The article views a root object has already looked up, kept by warehouse, article and sheet,
// so that an explosion, a price or a delivery date that needs the same article again sends no
// statement: the explosion views (TKLArticoliEsp) under "M<>A<article>S<sheet>" or
// "M<warehouse>A<article>S<sheet>" (one dictionary for both shapes, so a warehouse key with an
// empty warehouse is the article-and-sheet key), the full views of the general data
// (TKLArticoli) under "M<>A<article>S<>", and the articles' search groups under "A<article>".
// Keys are the codes as given, compared exactly.
//
// It hands out views that were found: a lookup that fails raises KLExcW9 100047 with the view's
// message and keeps nothing, so the next request for the same key looks up (and raises)
// again; a database error keeps nothing either. Views handed out stay owned by the cache:
// callers do not free them nor keep them past LiberaOggetti or the cache's end. A cached view
// shows the database as it was at its lookup, and keeps the fields its lookup filled, not the rows
// of the article rules it read (TKLArticoliBase::ReleaseQueries).
//
// One cache serves one root object (one thread) at a time.
#include "catalogue/TKLArticoli.h"
#include "catalogue/TKLArticoliScopo.h"
#include "core/TObjectW9.h"

#include <memory>
#include <string>
#include <unordered_map>

class TKLListaArticoloMultipla : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLListaArticoloMultipla";

    explicit TKLListaArticoloMultipla(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLListaArticoloMultipla() override;
    TKLListaArticoloMultipla(const TKLListaArticoloMultipla&) = delete;
    TKLListaArticoloMultipla& operator=(const TKLListaArticoloMultipla&) = delete;

    // The explosion view of the article with its sheet (CercaArticolo).
    TKLArticoliEsp* GetArticoloEsploso(const std::string& Pc_articolo, const std::string& Pc_scheda);
    // The explosion view of the article with its sheet in a warehouse (CercaArticoloInMagazzino).
    TKLArticoliEsp* GetArticoloMagazzinoEsploso(const std::string& Pc_magazzino,
                                                const std::string& Pc_articolo, const std::string& Pc_scheda);
    // The association of a technical sheet with the article: the explosion view of the article
    // with the sheet, looked up (the lookup makes the article's row of the sheet) unless held.
    // False when the lookup does not find it (nothing kept); database errors reach the caller.
    bool AssociaArticoloScheda(const std::string& Pc_articolo, const std::string& Pc_scheda);
    // The full view with the general data of the article (CercaArticoloGenerali).
    TKLArticoli* GetArticoloGenerale(const std::string& Pc_articolo);
    // The article's search group: "" when null, "*" when the article does not exist; read
    // once per article.
    std::string GetArticoloc_gruppo_ricerca(const std::string& Pc_articolo);
    // Empties the cache (the views held are freed).
    void LiberaOggetti();

    // Entries held, for tests.
    size_t ViewsEsploso() const { return FListaESP.size(); }
    size_t ViewsGenerali() const { return FLista.size(); }

private:
    // The view held under the key, else looked up and kept once found. A lookup that does not
    // find it keeps nothing and raises, or gives null when not PObbligatorio.
    template <class Vista, class Ricerca>
    Vista* Ottieni(std::unordered_map<std::string, std::unique_ptr<Vista>>& PLista,
                   const std::string& PChiave, const std::string& Pc_articolo, const std::string* Pc_scheda,
                   Ricerca PRicerca, bool PObbligatorio = true);

    std::unordered_map<std::string, std::unique_ptr<TKLArticoli>> FLista;
    std::unordered_map<std::string, std::unique_ptr<TKLArticoliEsp>> FListaESP;
    std::unordered_map<std::string, std::string> FListac_gruppo_ricerca;
};
