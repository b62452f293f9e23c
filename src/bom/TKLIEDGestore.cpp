#include "bom/TKLIEDGestore.h"

#include "bom/KLRegolaLegame.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "dressing/KLConfrontoRegole.h"
#include "platform/data/SqlCatalog.h"

namespace {

// One row per atom, its atomic rule's columns repeated; atomic rules by number, atoms by
// n_progressivo (a rule's outcome depends on which atomic rule is met first).
const char* const SqlRegola = KL_SQL(
    "SELECT inc_esc_dim_atomi_testa.n_inc_esc_atomica, inc_esc_dim_atomi_testa.c_famiglia, "
    "inc_esc_dim_atomi_testa.c_modello, inc_esc_dim_atomi_testa.fg_inclus_esclus, "
    "inc_esc_dim_atomi_testa.fg_tipo_articolo, inc_esc_dim_atomi_riga.n_progressivo, "
    "inc_esc_dim_atomi_riga.fg_tipo_dimensione, inc_esc_dim_atomi_riga.n_dim, "
    "inc_esc_dim_atomi_riga.fg_tipo_operatore, inc_esc_dim_atomi_testa.fg_su_altri_modelli FROM "
    "inc_esc_dim_riga, inc_esc_dim_atomi_testa, inc_esc_dim_atomi_riga WHERE inc_esc_dim_riga.n_inc_esc = "
    ":n_inc_esc   AND inc_esc_dim_atomi_testa.n_inc_esc_atomica = inc_esc_dim_riga.n_inc_esc_atomica   AND "
    "inc_esc_dim_atomi_riga.n_inc_esc_atomica = inc_esc_dim_atomi_testa.n_inc_esc_atomica ORDER BY "
    "inc_esc_dim_riga.n_inc_esc_atomica, inc_esc_dim_atomi_riga.n_progressivo ");

} // namespace

TKLIEDGestore::TKLIEDGestore(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni), FRegole(PGestoreConnessioni) {}

const TKLIEDTesta& TKLIEDGestore::CaricaRegolaDimensioni(int Pn_inc_esc) {
    TKLIEDTesta* regola = nullptr;
    if (FRegole.TryGetValue(Pn_inc_esc, regola)) return *regola;
    // Read whole before it is kept: a failed query keeps nothing.
    auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlRegola);
    q->ParamByName("n_inc_esc")->SetAsInteger(Pn_inc_esc);
    auto nuova = ReadLinkRule<TKLIEDTesta, TKLIEDAtomicaTesta>(
        *q, Pn_inc_esc, "n_inc_esc_atomica",
        [&](RecordFields& campi, TKLIEDAtomicaTesta& testa) {
            testa.n_inc_esc_atomica = campi.Integer("n_inc_esc_atomica");
            testa.n_inc_esc = Pn_inc_esc;
            testa.c_famiglia = campi.Text("c_famiglia");
            testa.c_modello = campi.Text("c_modello");
            testa.fg_inclus_esclus = campi.Integer("fg_inclus_esclus");
            testa.fg_tipo_articolo = campi.Integer("fg_tipo_articolo");
            testa.fg_su_altri_modelli = campi.Integer("fg_su_altri_modelli");
        },
        [](RecordFields& campi, TKLIEDAtomicaTesta& testa) {
            auto atomo = std::make_unique<TKLIEDAtomicaRiga>();
            atomo->n_inc_esc_atomica = testa.n_inc_esc_atomica;
            atomo->n_dim = RoundTo15Digits(campi.Number("n_dim"));
            atomo->fg_tipo_dimensione = campi.Integer("fg_tipo_dimensione");
            atomo->fg_tipo_operatore = campi.Integer("fg_tipo_operatore");
            testa.ListaAtomiRiga.AddOrSetValue(std::to_string(campi.Integer("n_progressivo")),
                                               atomo.release());
        });
    nuova->n_inc_esc = Pn_inc_esc;
    regola = nuova.release();
    FRegole.Add(Pn_inc_esc, regola);
    return *regola;
}

bool TKLIEDGestore::RegolaInclusa(const TKLdmSchedaTecnica& PobjScheda, int Pn_inc_esc, double Pn_dim_padre_x,
                                  double Pn_dim_padre_y, double Pn_dim_padre_z, double Pn_dim_figlio_x,
                                  double Pn_dim_figlio_y, double Pn_dim_figlio_z) {
    if (Pn_inc_esc == 0) return true;
    const TKLIEDTesta& regola = CaricaRegolaDimensioni(Pn_inc_esc);
    const double padre[3] = {Pn_dim_padre_x, Pn_dim_padre_y, Pn_dim_padre_z};
    const double figlio[3] = {Pn_dim_figlio_x, Pn_dim_figlio_y, Pn_dim_figlio_z};
    return DecideLinkRule(regola.ListaRiga, [&](const TKLIEDAtomicaTesta& riga) {
        const bool ambito = LinkRuleCovers(riga.c_famiglia, riga.c_modello, PobjScheda.GetFamiglia(),
                                           PobjScheda.GetModello());
        return LinkRowOutcome(ambito, riga.fg_inclus_esclus, riga.fg_su_altri_modelli, [&] {
            const double* dimensioni = riga.fg_tipo_articolo == 1 ? figlio : padre;
            for (const auto& voce : riga.ListaAtomiRiga) {
                const TKLIEDAtomicaRiga& atomo = *voce.second;
                const int asse = atomo.fg_tipo_dimensione;
                const double dimensione = asse >= 0 && asse <= 2 ? RoundTo15Digits(dimensioni[asse]) : 0.0;
                if (!CompareByOperator(dimensione, atomo.fg_tipo_operatore, atomo.n_dim)) return false;
            }
            return true;
        });
    });
}

bool TKLIEDGestore::TestsParentDimensions(int Pn_inc_esc) {
    if (Pn_inc_esc == 0) return false;
    for (const auto& voce : CaricaRegolaDimensioni(Pn_inc_esc).ListaRiga)
        if (voce.second->fg_tipo_articolo != 1) return true;
    return false;
}
