#pragma once
// Caches of loaded technical sheets, for the explosion of bills of materials and the
// price-list searches: TKLListaSchedaTecnica keeps sheets by code as stored,
// TKLListaSchedaTecnicaConNonSignificativi by article and code as the article sees them
// (with their non-significant values). Keys are case-sensitive, entries stay in insertion
// order.
//
// A sheet is added only once it has loaded: a code with no sheet raises 106330 at every
// request and leaves nothing in the cache, and a load that fails leaves nothing either.
//
// The lists own their sheets: LiberaOggetti and Libera free them, and so does destroying a
// list. Sheets handed out stay owned by the list. One list serves one root object (one
// thread) at a time.
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/tstringlistW9.h"

#include <string>

class TKLListaSchedaTecnica : public TKLObjectListW9MTEst {
public:
    static constexpr const char* ClassName = "TKLListaSchedaTecnica";

    explicit TKLListaSchedaTecnica(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLListaSchedaTecnica() override;
    TKLListaSchedaTecnica(const TKLListaSchedaTecnica&) = delete;
    TKLListaSchedaTecnica& operator=(const TKLListaSchedaTecnica&) = delete;

    // The sheet of code Pc_scheda, loaded from its stored rows (CercaSchedaTecnica) on the
    // first request. Raises KLExcW9 106330 (the code) when there is no such sheet.
    TKLdmSchedaTecnica* AddScheda(const std::string& Pc_scheda);
};

class TKLListaSchedaTecnicaConNonSignificativi : public TKLObjectListW9MTEst {
public:
    static constexpr const char* ClassName = "TKLListaSchedaTecnicaConNonSignificativi";

    explicit TKLListaSchedaTecnicaConNonSignificativi(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLListaSchedaTecnicaConNonSignificativi() override;
    TKLListaSchedaTecnicaConNonSignificativi(const TKLListaSchedaTecnicaConNonSignificativi&) = delete;
    TKLListaSchedaTecnicaConNonSignificativi&
    operator=(const TKLListaSchedaTecnicaConNonSignificativi&) = delete;

    // The sheet Pc_scheda as article Pc_articolo sees it
    // (CercaSchedaTecnicaConNonSignificativi), kept under "article-sheet". Raises KLExcW9
    // 106330 (the sheet code) when there is no such sheet.
    TKLdmSchedaTecnica* AddScheda(const std::string& Pc_articolo, const std::string& Pc_scheda);
};
