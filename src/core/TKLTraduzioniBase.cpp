#include "core/TKLTraduzioniBase.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"

KLDatabase* TKLTraduzioniBase::Connessione() const {
    return FGestoreConnessioni->ConnessionePrimaria();
}
const std::string& TKLTraduzioniBase::Lingua() const {
    return FGestoreTraduzioni->c_lingua();
}

std::unique_ptr<TQueryW9> LanguageQuery(KLDatabase* connessione, const std::string& sql,
                                        const std::string& lingua) {
    auto q = NewQuery(connessione, sql);
    q->ParamByName("c_lingua")->SetAsAnsiString(lingua);
    return q;
}
