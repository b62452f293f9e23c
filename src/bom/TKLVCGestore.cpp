#include "bom/TKLVCGestore.h"

#include "bom/KLRegolaLegame.h"
#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

#include <memory>

namespace {

// One row per category, its atomic rule's columns repeated; atomic rules by number.
const char* const SqlRegola = KL_SQL(
    "SELECT vestizione_comp_atomi_testa.n_vestizione_atomica, "
    "vestizione_comp_atomi_testa.c_famiglia_vestizione, "
    "vestizione_comp_atomi_testa.c_modello_vestizione, vestizione_comp_atomi_riga.c_categoria FROM "
    "vestizione_comp_riga, vestizione_comp_atomi_testa, vestizione_comp_atomi_riga WHERE "
    "vestizione_comp_riga.n_vestizione = :n_vestizione   AND "
    "vestizione_comp_atomi_testa.n_vestizione_atomica = "
    "vestizione_comp_riga.n_vestizione_atomica   AND vestizione_comp_atomi_riga.n_vestizione_atomica = "
    "vestizione_comp_atomi_testa.n_vestizione_atomica ORDER BY vestizione_comp_riga.n_vestizione_atomica ");

} // namespace

TKLVCGestore::TKLVCGestore(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni), FRegole(PGestoreConnessioni) {}

const TKLVCTesta& TKLVCGestore::CaricaRegolaVestizioneComponenti(int Pn_vestizione) {
    TKLVCTesta* regola = nullptr;
    if (FRegole.TryGetValue(Pn_vestizione, regola)) return *regola;
    // Read whole before it is kept: a failed query keeps nothing.
    auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlRegola);
    q->ParamByName("n_vestizione")->SetAsInteger(Pn_vestizione);
    auto nuova = ReadLinkRule<TKLVCTesta, TKLVCAtomicaTesta>(
        *q, Pn_vestizione, "n_vestizione_atomica",
        [&](RecordFields& campi, TKLVCAtomicaTesta& testa) {
            testa.n_vestizione_atomica = campi.Integer("n_vestizione_atomica");
            testa.n_vestizione = Pn_vestizione;
            testa.c_famiglia_vestizione = campi.Text("c_famiglia_vestizione");
            testa.c_modello_vestizione = campi.Text("c_modello_vestizione");
        },
        [](RecordFields& campi, TKLVCAtomicaTesta& testa) {
            auto categoria = std::make_unique<TKLVCAtomicaRiga>();
            categoria->n_vestizione_atomica = testa.n_vestizione_atomica;
            categoria->c_categoria = campi.Text("c_categoria");
            const std::string codice = categoria->c_categoria;
            testa.ListaAtomiRiga.AddOrSetValue(codice, categoria.release());
        });
    nuova->n_vestizione = Pn_vestizione;
    regola = nuova.release();
    FRegole.Add(Pn_vestizione, regola);
    return *regola;
}

bool TKLVCGestore::CategoriaEsclusa(int Pn_vestizione, const std::string& Pc_famiglia,
                                    const std::string& Pc_modello, const std::string& Pc_categoria) {
    if (Pn_vestizione == 0) return false;
    const TKLVCTesta& regola = CaricaRegolaVestizioneComponenti(Pn_vestizione);
    for (const auto& voce : regola.ListaRiga) {
        const TKLVCAtomicaTesta& riga = *voce.second;
        if (!riga.ListaAtomiRiga.ContainsKey(Pc_categoria)) continue;
        if (LinkRuleCovers(riga.c_famiglia_vestizione, riga.c_modello_vestizione, Pc_famiglia, Pc_modello))
            return true;
    }
    return false;
}
