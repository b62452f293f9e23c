#include "automation/TW9comPrezzi.h"

#include "automation/TW9comGestoreBase.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CompanyExchangeRates.h"
#include "core/KLExcW9.h"
#include "core/Rounding.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGesPrezziOrdine.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TdmBuffers.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/NumberText.h"
#include "pricing/TKLGestoreRilasci.h"

#include <cmath>

TW9comPrezzi::TW9comPrezzi(TW9comGestoreBase* PGestore, TW9comElemento* PElemento)
    : TObjectW9MTest(PGestore->GestoreConnessioni()), FGestore(PGestore), Fdt_acquisizione(rtl::Now()),
      Fdt_listino_testata(Fdt_acquisizione), FElemento(PElemento) {}

TW9comPrezzi::~TW9comPrezzi() = default;

TKLPrezzoListinoCST& TW9comPrezzi::Listino() const {
    if (!FListino) {
        auto listino = std::make_unique<TKLPrezzoListinoCST>(FGestoreConnessioni);
        // Family, model and values may come from the calling program: a new sheet checks them
        // against the catalogue before its number is drawn.
        listino->KLdmSchedaTecnica().ControllaCodici = true;
        // An element is priced again after every choice of its caller: what the search reads that
        // does not depend on the sheet's values is kept while the other inputs stay.
        listino->SetConservaListino(true);
        FListino = std::move(listino);
    }
    return *FListino;
}

TKLGestoreRilasci& TW9comPrezzi::Rilasci() {
    if (!FOBJGEstoreRilasci) FOBJGEstoreRilasci = std::make_unique<TKLGestoreRilasci>(FGestoreConnessioni);
    return *FOBJGEstoreRilasci;
}

bool TW9comPrezzi::ModelloFamigliaDaRiga(TKLGesDatiAziendali& PDati) {
    const char* const descrizione =
        "0-Modello/Famiglia da riga ordine 1-Modello/Famiglia da elemento esploso";
    return PDati.GetSetValoreAziendale("*", "*", "MODELLO FAMIGLIA CALCOLO PREZZO ESPLOSO", "0",
                                       descrizione) == "0";
}

TKLtyDeltaPunti TW9comPrezzi::SlotDaCodice(int32_t Pfg_tipo_delta_punti) {
    if (Pfg_tipo_delta_punti == 0) return dpFuturo;
    if (Pfg_tipo_delta_punti >= 2 && Pfg_tipo_delta_punti <= 1 + PastSlotCount)
        return PastSlot(Pfg_tipo_delta_punti - 1);
    return dpAttuale;
}

int32_t TW9comPrezzi::CodiceDaSlot(TKLtyDeltaPunti PSlot) {
    switch (PSlot) {
    case dpFuturo:
        return 0;
    case dpAttuale:
        return 1;
    default:
        for (int n = 1; n <= PastSlotCount; ++n)
            if (PastSlot(n) == PSlot) return n + 1;
        return 1;
    }
}

void TW9comPrezzi::Init() {
    ++FCalcoli;
    Listino().KLdmSchedaTecnica().SchedaTecnicaCategorie().LiberaOggetti();
    Fn_dim_x = Fn_dim_x_originale = 0;
    Fn_dim_y = Fn_dim_y_originale = 0;
    Fn_dim_z = Fn_dim_z_originale = 0;
    Ffg_tipo_delta_punti = -1;
    Ffg_tipo_delta_punti_usato = -1;
    Fn_cambio_listino = 1;
    Fn_coefficente_listino = 1;
    Fc_sconto_1 = Fc_sconto_2 = Fc_sconto_3 = "*";
    Fc_formula_arrotondamento = "*";
}

void TW9comPrezzi::DimenticaDatiLetti() {
    if (FListino) FListino->DimenticaDatiLetti();
    FOBJGEstoreRilasci.reset();
}

void TW9comPrezzi::CalcolaPrezzo(TKLTipoCalcoloPrezzovendita PTipoCalcolo, const TW9comRigaPrezzo* PRiga,
                                 bool PElementoRadice, const TKLdmSchedaTecnica* PSchedaNota) {
    // Counted before it starts: a failed one leaves fields of its own too.
    ++FCalcoli;
    FGestore->Registrando(ClassName, "CalcoloPrezzo",
                          [&] { Calcola(PTipoCalcolo, PRiga, PElementoRadice, PSchedaNota); });
}

void TW9comPrezzi::Calcola(TKLTipoCalcoloPrezzovendita PTipoCalcolo, const TW9comRigaPrezzo* PRiga,
                           bool PElementoRadice, const TKLdmSchedaTecnica* PSchedaNota) {
    TKLPrezzoListinoCST& listino = Listino();
    TKLdmSchedaTecnica& scheda = listino.KLdmSchedaTecnica();
    TKLGesDatiAziendali& dati = *FGestoreConnessioni->KLGesDatiAziendali();

    // 1. The family and model that choose the release.
    std::string famiglia = scheda.GetFamiglia();
    std::string modello = scheda.GetModello();
    if (PRiga != nullptr && ModelloFamigliaDaRiga(dati)) {
        famiglia = PRiga->c_famiglia;
        modello = PRiga->c_modello;
    }

    // 2. The time slot.
    TKLtyDeltaPunti slot = SlotDaCodice(Ffg_tipo_delta_punti);
    if (Ffg_tipo_delta_punti == -1)
        slot = Rilasci().GetStatoListino(listino.Listino(), listino.DataListino(), famiglia, modello);
    Ffg_tipo_delta_punti_usato = CodiceDaSlot(slot);
    listino.SetStatoListino(slot, listino.DataListino());

    // 3. The sheet's dimensions. An element's are those of its dressing's sheet: the element
    // judged each of its dimensions against the article's once, and its price is the price of its
    // own sheet. The price object's own (set by its caller) are judged here: a dimension that is
    // its nominal value in ten-thousandths is 0, any other its ten-thousandths.
    if (PSchedaNota != nullptr) {
        scheda.SetDimX(PSchedaNota->GetDim1());
        scheda.SetDimY(PSchedaNota->GetDim2());
        scheda.SetDimZ(PSchedaNota->GetDim3());
    } else {
        const auto dimensione = [](double PValore, double POriginale) -> int64_t {
            return SameDimension(PValore, POriginale) ? 0 : DimensionTenThousandths(PValore);
        };
        const int64_t x = dimensione(Fn_dim_x, Fn_dim_x_originale);
        const int64_t y = dimensione(Fn_dim_y, Fn_dim_y_originale);
        const int64_t z = dimensione(Fn_dim_z, Fn_dim_z_originale);
        scheda.SetDimX(x);
        scheda.SetDimY(y);
        scheda.SetDimZ(z);
    }
    // 4. The sheet, found or made.
    std::string codice;
    if (PSchedaNota != nullptr && !PSchedaNota->GetScheda().empty() &&
        scheda.SonoSchedeUguali(*PSchedaNota)) {
        // The same content as a sheet just found: the same stored sheet.
        codice = PSchedaNota->GetScheda();
        scheda.SetScheda(codice);
        scheda.Set_ds_estesa_scheda(PSchedaNota->ds_estesa_scheda());
        scheda.Set_ds_aggiuntiva_scheda(PSchedaNota->ds_aggiuntiva_scheda());
        scheda.Set_ds_abbr_scheda(PSchedaNota->ds_abbr_scheda());
    } else {
        scheda.InserisciSchedaTecnica(codice, "", tcsAutomatica);
    }
    listino.SetScheda(codice);

    // 5. The search, with the root object's article cache.
    listino.SetListaArticoli(&FGestore->ListaArticoloEsploso());
    listino.Reperimento(PTipoCalcolo, Fdt_acquisizione);

    // 6. and 7. Decimals and exchange factor.
    TdmBuffers& buffers = *FGestoreConnessioni->dmBuffers();
    const int decimali = buffers.KLNumDecimali(listino.Valuta());
    const std::string valutaListino = buffers.KLRicavaValutaDaListino(listino.Listino());
    // A number that comes out NaN or infinite (a rate of the day near 0, decimals or a customer's
    // digits far out of range, points beyond the doubles) is no price: refused, naming it, before
    // any of the numbers below is kept.
    const auto finito = [&](double PValore, const std::string& PCosa) {
        if (!std::isfinite(PValore))
            throw KLExcW9(
                FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(), ClassName,
                TW9comGestoreBase::MessaggioErroreMetodo,
                {rtl::Variant(PCosa + " NON E' UN NUMERO FINITO (" + rtl::FloatToStr(PValore) + ")")});
    };
    double cambio = 1;
    if (valutaListino != "*") {
        double cambioRiferimento = 1;
        bool trovato = false;
        // The look-up also gives the decimals of the currency it converts from (the list's), which
        // are not read: the price is given in the currency asked for and keeps that currency's.
        int decimaliValutaListino = 0;
        const double cambioValuta =
            KLCambioValutaOdierno(*FGestoreConnessioni->ConnessionePrimaria(), dati,
                                  FGestoreConnessioni->KLGesAPPENV(), valutaListino, dati.c_valuta_euro,
                                  listino.Valuta(), decimaliValutaListino, cambioRiferimento, trovato);
        // Without a rate the prices cannot be converted: 1 in its place would give a wrong price.
        const std::string cambioTra =
            "CAMBIO DALLA VALUTA <" + valutaListino + "> ALLA VALUTA <" + listino.Valuta() + ">";
        if (!trovato)
            throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                          ClassName, TW9comGestoreBase::MessaggioErroreMetodo,
                          {rtl::Variant(cambioTra + " NON TROVATO")});
        cambio = cambioRiferimento / cambioValuta;
        finito(cambio, "IL " + cambioTra);
    }

    // 8. The prices in the search's currency.
    double prezzo = KLMoltiplicaArrotondato(decimali, listino.Prezzo(), cambio);
    double sovrapprezzo = KLMoltiplicaArrotondato(decimali, listino.SovraPrezzo(), cambio);

    // 9. The customer's rounding of gross prices, for an element priced on its own.
    if (PElementoRadice && PTipoCalcolo == tcpvNormale) {
        int32_t tipo = 0;
        int32_t cifre = 0;
        FGestore->GetArrotondamentoCliente(listino.Marchio(), listino.Cliente(), tipo, cifre);
        if (tipo >= 1 && tipo <= 3) {
            const TKLGesPrezziOrdine& calcolatore = *FGestoreConnessioni->KLGesPrezziOrdine();
            prezzo = calcolatore.CalcolaRigaOrdineArrotondaPrezzo(tipo, cifre, prezzo);
            sovrapprezzo = calcolatore.CalcolaRigaOrdineArrotondaPrezzo(tipo, cifre, sovrapprezzo);
        }
    }
    finito(prezzo, "IL PREZZO DI LISTINO");
    finito(sovrapprezzo, "IL SOVRAPPREZZO DI LISTINO");
    Fn_cambio_listino = cambio;
    Fn_prezzo_listino = prezzo;
    Fn_sovrapprezzo_listino = sovrapprezzo;

    // 10. Coefficient, discounts and rounding formula of the search.
    Fn_coefficente_listino = listino.GestoreGruppiPrezzi().n_coefficente_listino();
    Fc_sconto_1 = listino.Sconto1();
    Fc_sconto_2 = listino.Sconto2();
    Fc_sconto_3 = listino.Sconto3();
    Fc_formula_arrotondamento = listino.GestoreGruppiPrezzi().FormulaArrotondamento();
}

void TW9comPrezzi::CalcolaDataListino() {
    FGestore->Registrando(ClassName, "CalcolaDataListino", [&] {
        TKLPrezzoListinoCST& listino = Listino();
        TKLdmSchedaTecnica& scheda = listino.KLdmSchedaTecnica();
        listino.SetDataListino(Rilasci().GetDtListino(listino.Listino(), Fdt_listino_testata,
                                                      scheda.GetFamiglia(), scheda.GetModello()));
    });
}
