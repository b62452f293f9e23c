#pragma once
// The base of the translation caches (TKLGestoreTraduzioni.h lists them): the connection they
// read from and the language of their manager, and the query every cache reads its language's
// rows with.
#include "core/TKLGestoreTraduzioniBase.h"
#include "core/TObjectW9.h"

#include <memory>
#include <string>

class KLDatabase;
class TKLGestoreConnessioni;
class TQueryW9;

// Base of the caches: the manager whose language they read, through its interface.
class TKLTraduzioniBase : public TObjectW9MTest {
public:
    TKLTraduzioniBase(TKLGestoreConnessioni* PGestoreConnessioni,
                      TKLGestoreTraduzioniBase* PGestoreTraduzioni)
        : TObjectW9MTest(PGestoreConnessioni), FGestoreTraduzioni(PGestoreTraduzioni) {}

protected:
    KLDatabase* Connessione() const;
    const std::string& Lingua() const;
    TKLGestoreTraduzioniBase* FGestoreTraduzioni;
};

// A query on the connection with the language parameter set.
std::unique_ptr<TQueryW9> LanguageQuery(KLDatabase* connessione, const std::string& sql,
                                        const std::string& lingua);
