#include "pricing/TKLGesNomi.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "core/TdmBuffers.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlMagazzinoCliente =
    KL_SQL("SELECT c_magazzino_cliente FROM clienti WHERE c_nome = :c_nome   AND c_marchio = :c_marchio ");

} // namespace

std::string TKLGesNomi::Get_magazzino_cliente() {
    std::string magazzino = "*";
    const auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlMagazzinoCliente);
    q->ParamByName("c_nome")->SetAsInteger(Fc_nome);
    q->ParamByName("c_marchio")->SetAsAnsiString(Marchio);
    q->Open();
    if (!q->Eof()) magazzino = FieldText(*q, "c_magazzino_cliente");
    q->Close();
    if (magazzino == "*") {
        const int ditta = FGestoreConnessioni->dmBuffers()->GetDittaDaMarchio(Marchio, false);
        if (ditta != 0)
            magazzino = KLMagazzinoPrincipaleDitta(FGestoreConnessioni->ConnessionePrimaria(), ditta);
    }
    Fc_magazzino_cliente = magazzino;
    return magazzino;
}
