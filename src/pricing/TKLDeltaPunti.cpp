/*
 * Sums priced items and a head row into a price, a surcharge and their values in delta points.
 * Items enter a list through AddItem, which files them under a key made of their flags and group;
 * SumDeltaPoints sorts by that key and reads them back through ItemAt. The order carries the
 * logic: absolute items must be summed before a percentage item takes its base from them. Totals
 * and items are changed in place, so one totals object, loaded with its head row, serves one sum.
 */
#include "pricing/TKLDeltaPunti.h"

#include <cmath>
#include <utility>

void TKLDeltaPunti::AddValue(const std::string& c_categoria, const std::string& c_valore,
                             const std::string& ds_categoria, const std::string& ds_valore,
                             const std::string& ds_cat_abbr, const std::string& ds_val_abbr,
                             const std::string& c_valore_scheda) {
    // The seven lists grow together, so one index describes the same category value in all of
    // them; an entry added to a single list would shift its pairing.
    F_c_categoria.Add(c_categoria);
    F_c_valore.Add(c_valore);
    F_ds_categoria.Add(ds_categoria);
    F_ds_valore.Add(ds_valore);
    F_ds_cat_abbr.Add(ds_cat_abbr);
    F_ds_val_abbr.Add(ds_val_abbr);
    F_c_valore_scheda.Add(c_valore_scheda);
}

std::string TKLDeltaPunti::ChiaveOrdinamentoDeltaPunti() const {
    return std::to_string(F_fg_delta_punti_percentual) + std::to_string(F_fg_sovrapprezzo) +
           std::to_string(F_Gruppo);
}

void AddItem(tstringlistW9& items, std::unique_ptr<TKLDeltaPunti> item) {
    // The key is computed once, here: the two flags and the group must be set before, as a later
    // change would leave the item sorted under its old key.
    const std::string chiave = item->ChiaveOrdinamentoDeltaPunti();
    items.AddObject(chiave, item.get());
    // Ownership is given up after AddObject has returned; if that call throws, the unique_ptr
    // still frees the item.
    item.release();
}

TKLDeltaPunti& ItemAt(const tstringlistW9& items, int index) {
    // The cast is unchecked, so the list must hold TKLDeltaPunti objects and nothing else.
    return *static_cast<TKLDeltaPunti*>(items.Objects(index));
}

void SumDeltaPoints(DeltaPointsTotals& totals, tstringlistW9& items, const PriceConversion& conversion,
                    bool roundPercentages, const ItemFormula& applyFormula,
                    const RoundingEvaluator& evaluate) {
    DeltaPointsTotals& t = totals;
    // The head row; the two sums hold only it at this point.
    t.FdpTestata = t.FprezzoTestata;
    if (conversion.priceMode == 2) {
        // The reference picks the sum that holds the head row. Its points are saved before the
        // conversion overwrites them: a head of 100 that converts to 250 leaves 100 in FdpTestata
        // and 250 in both the sum and FprezzoTestata.
        double& somma = t.FPrezzoTestataEsclusoDaCalcoloPerc ? t.FPrezzoEscludiCalcolo : t.FPrezzo;
        t.FdpTestata = somma;
        somma = conversion.ConvertAndRound(somma, evaluate);
        t.FprezzoTestata = somma;
    }

    items.Sort();
    // Flags mark a base as taken, because 0 is a possible base and could not serve as the mark.
    bool basePrezzoPresa = false;
    bool baseSovrapprezzoPresa = false;
    double basePrezzo = 0;
    double baseSovrapprezzo = 0;
    for (int i = 0; i < items.Count(); ++i) {
        TKLDeltaPunti& item = ItemAt(items, i);
        const bool sovrapprezzo = item.F_fg_sovrapprezzo != 0;
        const int32_t modo = sovrapprezzo ? conversion.surchargeMode : conversion.priceMode;
        // The formula works on a copy, so F_prezzo keeps the points as read.
        double punteggio = item.F_prezzo;
        if (!item.F_formula.empty()) applyFormula(punteggio, item.F_formula);
        item.F_dp_prezzo = punteggio;

        if (item.F_fg_delta_punti_percentual == 0) {
            (sovrapprezzo ? t.FdpSovraPrezzo : t.FdpPrezzo) += item.F_dp_prezzo;
            if (modo == 2) punteggio = conversion.ConvertAndRound(punteggio, evaluate);
            const bool escluso = item.F_fg_escludi_calcolo_perc != 0;
            if (sovrapprezzo)
                (escluso ? t.FSovraPrezzoEscludiCalcolo : t.FSovraPrezzo) += punteggio;
            else
                (escluso ? t.FPrezzoEscludiCalcolo : t.FPrezzo) += punteggio;
        } else {
            double base = 0;
            if (!sovrapprezzo) {
                if (!basePrezzoPresa) {
                    // Freezing the base keeps percentages from compounding: on a price of 200, two
                    // items of 10 percent add 20 each and give 240, not 242.
                    basePrezzo = t.FPrezzo;
                    basePrezzoPresa = true;
                }
                base = basePrezzo;
            } else {
                if (!baseSovrapprezzoPresa) {
                    // FPrezzo may already contain percentage prices here, hence the reuse of their
                    // base: with 200 and a 10 percent price it stands at 220, yet a 5 percent
                    // surcharge is 10, not 11.
                    baseSovrapprezzo = basePrezzoPresa ? basePrezzo : t.FPrezzo;
                    baseSovrapprezzoPresa = true;
                }
                base = baseSovrapprezzo;
            }
            double v = base / 100 * punteggio;
            // In the default rounding mode 12.5 becomes 12 and 13.5 becomes 14.
            if (roundPercentages) v = std::nearbyint(v);
            item.F_dp_prezzo = v;
            (sovrapprezzo ? t.FdpSovraPrezzo : t.FdpPrezzo) += v;
            if (modo == 2) v = conversion.ConvertAndRound(v, evaluate);
            punteggio = v;
            (sovrapprezzo ? t.FSovraPrezzo : t.FPrezzo) += punteggio;
        }
        item.F_prezzo_lordo = conversion.MoneyValue(punteggio, modo, evaluate);
    }

    // The excluded sums join after the loop, since adding them earlier would put them into the
    // percentage bases.
    t.FPrezzo += t.FPrezzoEscludiCalcolo;
    t.FSovraPrezzo += t.FSovraPrezzoEscludiCalcolo;
    t.FdpPrezzo += t.FdpTestata;
}
