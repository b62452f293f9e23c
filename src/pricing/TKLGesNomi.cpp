/*
 * Answers two questions about the customer and brand set beforehand, each with its own query on
 * the primary connection. Both bind the current number and brand at call time, so a changed
 * customer needs a new call before the stored zone or warehouse applies to it. The warehouse
 * lookup can go on from the customer's row to the brand's company and that company's main
 * warehouse.
 */
#include "pricing/TKLGesNomi.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "core/TdmBuffers.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlZonaSpedizione =
    KL_SQL("SELECT c_zona_spedizione FROM clienti WHERE c_nome = :c_nome   AND c_marchio = :c_marchio ");

const char* const SqlMagazzinoCliente =
    KL_SQL("SELECT c_magazzino_cliente FROM clienti WHERE c_nome = :c_nome   AND c_marchio = :c_marchio ");

} // namespace

bool TKLGesNomi::GetZonaSpedizioniMarchio() {
    const auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlZonaSpedizione);
    q->ParamByName("c_nome")->SetAsInteger(FNome);
    q->ParamByName("c_marchio")->SetAsAnsiString(FMarchio);
    q->Open();
    if (q->Eof()) return false;
    Fc_zona_spedizione = FieldText(*q, "c_zona_spedizione");
    return true;
}

std::string TKLGesNomi::Get_magazzino_cliente() {
    // The star is both the starting value and a possible column value, so a missing row and a
    // stored "*" take the same fallback below.
    Fc_magazzino_cliente = "*";
    const auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlMagazzinoCliente);
    q->ParamByName("c_nome")->SetAsInteger(FNome);
    q->ParamByName("c_marchio")->SetAsAnsiString(FMarchio);
    q->Open();
    if (!q->Eof()) Fc_magazzino_cliente = FieldText(*q, "c_magazzino_cliente");
    q->Close();
    if (Fc_magazzino_cliente == "*") {
        const int ditta = FGestoreConnessioni->dmBuffers()->GetDittaDaMarchio(FMarchio, false);
        if (ditta != 0)
            Fc_magazzino_cliente =
                KLMagazzinoPrincipaleDitta(FGestoreConnessioni->ConnessionePrimaria(), ditta);
    }
    return Fc_magazzino_cliente;
}
