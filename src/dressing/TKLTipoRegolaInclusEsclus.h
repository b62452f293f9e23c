#pragma once
// The records an inclusion evaluation of the dressing rule grid keeps per rule kind: one for the
// pass over the rows of the element's article, one for the pass over the rows of any article.
#include "core/TObjectW9.h"
#include "dressing/TKLIncEscCategoria.h"

// Outcome record of one rule kind in the article pass.
class TKLTipoRegolaInclusEsclusArticolo : public TObjectW9 {
public:
    const TKLIncEscCategoria* FOBJRegolaDebug = nullptr;
    const TKLIncEscCategoria* FOBJEsisteAltroArticolo = nullptr;
    const TKLIncEscCategoria* FOBJEsistePerArticolo = nullptr;
    bool FEsisteRegolaValidaArticolo = false;
    const TKLIncEscCategoria* FOBJvarianteEsisteArticolo = nullptr;
    const TKLIncEscCategoria* FOBJvarianteEsisteDebugArticolo = nullptr;
    bool FEsisteRegolaInclusione = false;
    bool FEsisteRegolaEsclusione = false;
};

// Outcome record of one rule kind in the any-article pass.
class TKLTipoRegolaInclusEsclus : public TObjectW9 {
public:
    const TKLIncEscCategoria* FOBJRegolaDebug = nullptr;
    const TKLIncEscCategoria* FOBJvarianteEsiste = nullptr;
    const TKLIncEscCategoria* FOBJvarianteEsisteDebug = nullptr;
    const TKLIncEscCategoria* FOBJVarianteComplementare = nullptr;
    bool FEsisteRegolaValida = false;
    bool FEsisteRegolaInclusione = false;
    bool FEsisteRegolaEsclusione = false;
};
