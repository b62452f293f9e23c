/*
 * Builds the field lists of a form. The base LoadCampi only records the form and empties the
 * lists; the TKLCampiObbligatori version first reads the form's rows, then calls the base one,
 * then shares the fields out by kind through AddCampo.
 */
#include "core/TKLCampiGestioneListe.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

#include <utility>
#include <vector>

TKLCampoDB* TKLListaCampiDB::AddCampo(const std::string& Pc_campo) {
    auto* campo = new TKLCampoDB(Pc_campo);
    // The list owns the field, so the returned pointer is valid only until the list is emptied, as
    // the next LoadCampi does.
    AddObject(Pc_campo, campo);
    return campo;
}

void TKLCampiGestioneListe::LoadCampi(const std::string& Pc_form) {
    Fc_form = Pc_form;
    FListaCampi.LiberaOggetti();
    FListaCampiCampoPers.LiberaOggetti();
    FListaCampiTabPers.LiberaOggetti();
    FListaCampiTotali.LiberaOggetti();
}

void TKLCampiObbligatori::LoadCampi(const std::string& Pc_form) {
    // The rows are read whole before anything changes: a failed read leaves the previous form's
    // lists as they were, never a form that seems to have no mandatory field.
    TQueryW9 query;
    query.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    query.SQL.Add(
        KL_SQL("SELECT c_campo,fg_tipo_campo FROM campi_obbligatori WHERE c_form = :c_form ORDER BY "
               "n_ordinamento "));
    query.ParamByName("c_form")->SetAsAnsiString(Pc_form);
    query.Open();
    std::vector<std::pair<std::string, int>> righe;
    for (; !query.Eof(); query.Next())
        righe.emplace_back(query.FieldByName("c_campo")->AsString(),
                           query.FieldByName("fg_tipo_campo")->AsInteger());

    TKLCampiGestioneListe::LoadCampi(Pc_form);
    for (const auto& [c_campo, fg_tipo_campo] : righe) {
        switch (fg_tipo_campo) {
        case 1:
            ListaCampi().AddCampo(c_campo);
            break;
        case 2:
            ListaCampiTabPers().AddCampo(c_campo);
            break;
        case 3:
            ListaCampiCampoPers().AddCampo(c_campo);
            break;
        default:
            break;
        }
        // AddCampo creates a second object here, so a value set on a field in one list does not
        // reach its namesake in the other. Rows A kind 1, B kind 3 and C kind 7 give A in
        // ListaCampi, B in ListaCampiCampoPers and A, B, C here: five objects.
        ListaCampiTotali().AddCampo(c_campo);
    }
}
