/*
 * Loads the working days of a calendar into parallel arrays and searches them for delivery dates.
 * CaricaCalendario reads the rows and CaricaGiorni turns them into one entry per day; the searches
 * then convert a date to a position with Posizione, step through positions and read the day back
 * with GiornoIn. A step outside the loaded days ends in Solleva, which is what stops a search that
 * finds nothing. The searches are const and share just the loaded arrays, so a calendar must be
 * loaded before real dates are asked of it.
 */
#include "pricing/TKLGestoreCalendari.h"

#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <cmath>

namespace {

// Just working days are read, so gaps between rows become non-working days. DISTINCT compares all
// three columns: a day with two different hour values still gives two rows, and the last one read
// wins in CaricaGiorni.
const char* const SqlCalendario = KL_SQL(
    "SELECT DISTINCT dt_calendario, n_ore_standard, n_ore_straordinario FROM calendari WITH (NOLOCK) WHERE "
    "c_calendario= :cale AND fg_lavorativo= 1 AND not dt_calendario is null ORDER BY dt_calendario");

// The catalogue texts of the weekday names: 0 "Non Impostato", 1 Monday .. 7 Sunday.
const std::vector<int> NumeriGiorni = {109091, 107016, 107017, 107018, 107019, 107020, 107021, 107022};
// Paired by index with NumeriGiorni, so both lists must keep the same length and order.
const std::vector<int> CodiciGiorni = {0, 1, 2, 3, 4, 5, 6, 7};

// The day of the month of a day number.
int GiornoDelMese(int64_t PNumeroGiorno) {
    int anno = 0, mese = 0, giorno = 0;
    rtl::DecodeDate(static_cast<rtl::TDateTime>(PNumeroGiorno), anno, mese, giorno);
    return giorno;
}

} // namespace

TKLGestoreCalendari::TKLGestoreCalendari(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {
    // Loading no rows still creates one entry, which keeps the arrays at FCount + 1 entries from
    // the start.
    CaricaGiorni({});
}

TKLGestoreCalendari::~TKLGestoreCalendari() = default;

std::string TKLGestoreCalendari::NomeGiorno(int PGiorno, const std::string& PLingua) {
    return KLMessaggioDaCodice(NumeriGiorni, CodiciGiorni, PGiorno, PLingua);
}

void TKLGestoreCalendari::Solleva(int PMessaggio, std::initializer_list<rtl::Variant> PArgomenti,
                                  const std::exception* PInterna) const {
    // This always throws, and callers rely on it: the checks that call it are followed by code
    // that assumes they passed.
    throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(), ClassName,
                  PMessaggio, PArgomenti, PInterna);
}

// ---------------------------------------------------------------- loading

void TKLGestoreCalendari::CaricaCalendario(const std::string& Calendario) {
    F_c_calendario = Calendario;
    try {
        // Rows go into a local list first, so a query that fails halfway leaves the loaded days
        // alone.
        std::vector<GiornoLavorativo> giorni;
        const auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlCalendario);
        q->ParamByName("cale")->SetAsAnsiString(Calendario);
        ForEachRecord(*q, [&](RecordFields& campi) {
            GiornoLavorativo giorno;
            giorno.dt_calendario = campi("dt_calendario").AsDateTime();
            giorno.n_ore_standard = campi.Number("n_ore_standard");
            giorno.n_ore_straordinario = campi.Number("n_ore_straordinario");
            giorni.push_back(giorno);
        });
        CaricaGiorni(giorni);
    } catch (const std::exception& e) {
        Solleva(106393, {Calendario}, &e);
    }
}

void TKLGestoreCalendari::CaricaGiorni(const std::vector<GiornoLavorativo>& PGiorni) {
    // The bounds are the earliest and the latest day (the first and the last of rows in order).
    // A day outside the years a date may have (or not a number) has no place in the array: it is
    // refused before anything is sized, so the whole span is at most those years' days.
    rtl::TDateTime primo = PGiorni.empty() ? 0 : PGiorni.front().dt_calendario;
    rtl::TDateTime ultimo = PGiorni.empty() ? 0 : PGiorni.back().dt_calendario;
    // The bounds are searched for rather than taken from the row order, so unordered rows cannot
    // produce an index below 0. Validity is tested before the conversions to int64_t below, which
    // are undefined for a value that is not a number or does not fit.
    for (const GiornoLavorativo& giorno : PGiorni) {
        if (!rtl::IsValidDateTime(giorno.dt_calendario))
            throw rtl::EConvertError("LA DATA " + rtl::FloatToStr(giorno.dt_calendario) +
                                     " DEL CALENDARIO NON E' UN GIORNO DEGLI ANNI DA 1 A 9999");
        if (giorno.dt_calendario < primo) primo = giorno.dt_calendario;
        if (giorno.dt_calendario > ultimo) ultimo = giorno.dt_calendario;
    }
    const int64_t primoGiorno = static_cast<int64_t>(std::trunc(primo));
    // This is a distance, not a number of entries: days 45000 to 45004 give 4, and the arrays get
    // 5 entries.
    const int64_t count = static_cast<int64_t>(std::trunc(ultimo)) - primoGiorno;
    const size_t voci = static_cast<size_t>(count) + 1;
    std::vector<rtl::TDateTime> day(voci);
    std::vector<bool> lav(voci, false);
    std::vector<double> oreSta(voci, 0.0);
    std::vector<double> oreStr(voci, 0.0);
    // Every entry holds its day; the rows then make theirs working days with their own date.
    for (size_t i = 0; i < voci; ++i)
        day[i] = static_cast<rtl::TDateTime>(primoGiorno + static_cast<int64_t>(i));
    for (const GiornoLavorativo& giorno : PGiorni) {
        // The time of day is cut off for the index: with a first day of 45000, the date 45002.5
        // goes to entry 2, while the entry itself keeps 45002.5.
        const size_t i =
            static_cast<size_t>(static_cast<int64_t>(std::trunc(giorno.dt_calendario)) - primoGiorno);
        day.at(i) = giorno.dt_calendario;
        lav.at(i) = true;
        oreSta.at(i) = giorno.n_ore_standard;
        oreStr.at(i) = giorno.n_ore_straordinario;
    }
    // Members change from here on, after the steps that can throw; moving the vectors does not
    // throw, so a refused load leaves the old calendar whole.
    Fdt_estrazione_minima = primo;
    Fdt_estrazione_massima = ultimo;
    FCount = count;
    FArrayDay = std::move(day);
    FArrayLav = std::move(lav);
    FArrayOreSta = std::move(oreSta);
    FArrayOreStr = std::move(oreStr);
}

// ---------------------------------------------------------------- positions

void TKLGestoreCalendari::ControllaPosizione(int64_t PPosizione, rtl::TDateTime PDataRichiesta) const {
    if (PPosizione < 0) Solleva(106397, {F_c_calendario, rtl::DateTimeToStr(PDataRichiesta)});
    // Position FCount itself is valid, being the last entry. A normal return means the position
    // lies in 0..FCount.
    if (PPosizione > FCount) Solleva(106398, {F_c_calendario, rtl::DateTimeToStr(PDataRichiesta)});
}

int64_t TKLGestoreCalendari::Posizione(rtl::TDateTime PData, rtl::TDateTime PDataRichiesta) const {
    // Both dates are cut to whole days before the subtraction: 45002.1 against 45000.5 gives 2,
    // whereas cutting the difference 1.6 would give 1.
    const double posizione = std::trunc(PData) - std::trunc(Fdt_estrazione_minima);
    // Compared as a number first: a date far outside the calendar (or not a number) has no
    // position to convert.
    if (posizione < 0) ControllaPosizione(-1, PDataRichiesta);
    // The negated form also catches a value that is not a number, for which both < and <= are
    // false.
    if (!(posizione <= static_cast<double>(FCount))) ControllaPosizione(FCount + 1, PDataRichiesta);
    return static_cast<int64_t>(posizione);
}

int64_t TKLGestoreCalendari::NumeroGiorno(int64_t PPosizione) const {
    // The inverse of Posizione in whole days; the release-day tests use it because an array entry
    // may carry a time of day.
    return static_cast<int64_t>(std::trunc(Fdt_estrazione_minima)) + PPosizione;
}

size_t TKLGestoreCalendari::Voce(int64_t PPosizione) const {
    // Every search checks its positions first; a position that still falls outside the loaded
    // days is refused as the range check refuses it, never read.
    if (PPosizione < 0 || PPosizione > FCount)
        ControllaPosizione(PPosizione, static_cast<rtl::TDateTime>(NumeroGiorno(PPosizione)));
    return static_cast<size_t>(PPosizione);
}

int64_t TKLGestoreCalendari::LavorativoDa(int64_t PPosizione, int PPasso,
                                          rtl::TDateTime PDataRichiesta) const {
    // The loop ends at a working day or with the range error. PPasso must not be 0, or a
    // non-working start would repeat forever.
    for (;; PPosizione += PPasso) {
        ControllaPosizione(PPosizione, PDataRichiesta);
        if (LavorativoIn(PPosizione)) return PPosizione;
    }
}

// ---------------------------------------------------------------- searches

rtl::TDateTime TKLGestoreCalendari::GetPrimoLavorativo(rtl::TDateTime DallaData) const {
    // The result is the date stored in the calendar entry, so a time of day in DallaData is not
    // carried over.
    return GiornoIn(LavorativoDa(Posizione(DallaData, DallaData), 1, DallaData));
}

rtl::TDateTime TKLGestoreCalendari::Avanza(rtl::TDateTime Data, int64_t Giorni) const {
    int64_t posizione = Posizione(Data, Data);
    if (!LavorativoIn(posizione)) Solleva(106394, {rtl::DateTimeToStr(Data)});
    // The working-day check stands before this return, so a non-working Data is refused even when
    // there is nothing to move.
    if (Giorni == 0) return Data;
    const int passo = Giorni > 0 ? 1 : -1;
    int64_t restano = Giorni;
    for (;;) {
        // Stepping before testing leaves the start day uncounted: from a Friday, 1 day with a free
        // weekend gives Monday.
        posizione += passo;
        if (posizione > FCount)
            Solleva(106395, {F_c_calendario, rtl::DateTimeToStr(Fdt_estrazione_massima),
                             rtl::DateTimeToStr(Data), restano});
        if (posizione < 0)
            Solleva(106396, {F_c_calendario, rtl::DateTimeToStr(Fdt_estrazione_minima),
                             rtl::DateTimeToStr(Data), restano});
        if (LavorativoIn(posizione)) {
            // The remainder moves towards 0 from either side and keeps its sign: for -2 it goes to
            // -1 and then 0. The range messages above report it as it stands.
            restano -= passo;
            if (restano == 0) return GiornoIn(posizione);
        }
    }
}

template <class GiornoRilascio>
rtl::TDateTime TKLGestoreCalendari::CercaRilascio(rtl::TDateTime DallaData, int PTipo,
                                                  GiornoRilascio PRilascio) const {
    const int64_t partenza = Posizione(DallaData, DallaData);
    switch (PTipo) {
    case RicercaPrimoGiorno:
        for (int64_t p = partenza;; ++p) {
            ControllaPosizione(p, DallaData);
            // Working and release day must fall on the same date here, so a release day that is a
            // holiday is skipped in favour of the next one.
            if (LavorativoIn(p) && PRilascio(NumeroGiorno(p))) return GiornoIn(p);
        }
    case RicercaAvanti:
    case RicercaIndietro: {
        const int passo = PTipo == RicercaAvanti ? 1 : -1;
        // The search starts from a working day, so a non-working start date is not itself
        // considered as the release day. Example forwards, with Wednesday as release day and a
        // holiday: Saturday moves to Monday, the release test stops at Wednesday, and the last
        // step gives Thursday, where RicercaPrimoGiorno would go on to a later Wednesday.
        int64_t p = LavorativoDa(partenza, passo, DallaData);
        for (;; p += passo) {
            ControllaPosizione(p, DallaData);
            if (PRilascio(NumeroGiorno(p))) break;
        }
        return GiornoIn(LavorativoDa(p, passo, DallaData));
    }
    default:
        // The start date was already converted above, so an unknown kind still raises the range
        // error for a date outside the calendar.
        return 0;
    }
}

rtl::TDateTime TKLGestoreCalendari::GetLavorativoDataFine(rtl::TDateTime DallaData, int Pgg_rilascio,
                                                          int Pgg_rilascio_bis, int Pgg_rilascio_ter,
                                                          int Pfg_cadenza_gg_rilascio,
                                                          int Pfg_tipo_gg_rilascio) const {
    // The alternatives are accepted only together with a first day.
    if (Pgg_rilascio == 0 && (Pgg_rilascio_bis != 0 || Pgg_rilascio_ter != 0)) Solleva(109234, {});
    const int giorni[3] = {Pgg_rilascio, Pgg_rilascio_bis, Pgg_rilascio_ter};
    const auto unoDei = [&](int PGiorno) {
        // Zero is excluded because it marks an unused slot; the order of the slots and repeated
        // days make no difference.
        return PGiorno != 0 && (PGiorno == giorni[0] || PGiorno == giorni[1] || PGiorno == giorni[2]);
    };
    if (Pfg_cadenza_gg_rilascio == CadenzaSettimanale) {
        for (const int giorno : giorni)
            if (giorno < 0 || giorno > 7) Solleva(109234, {giorno});
        const auto settimanale = [&](int64_t PNumeroGiorno) {
            return unoDei(rtl::DayOfTheWeek(static_cast<rtl::TDateTime>(PNumeroGiorno)));
        };
        if (Pfg_tipo_gg_rilascio != RicercaPrimoGiorno)
            return CercaRilascio(DallaData, Pfg_tipo_gg_rilascio, settimanale);
        try {
            // With this kind the range error is rethrown as a message that names the wanted
            // weekdays, keeping the original inside; the other kinds let it through unchanged.
            return CercaRilascio(DallaData, Pfg_tipo_gg_rilascio, settimanale);
        } catch (const KLExcW9& e) {
            // The environment pointer may be null, so it is tested before the message language is
            // read.
            const std::string lingua = FGestoreConnessioni->KLGesAPPENV()
                                           ? FGestoreConnessioni->KLGesAPPENV()->LinguaMessaggi()
                                           : "";
            const auto nome = [&](int PGiorno) { return NomeGiorno(PGiorno, lingua); };
            Solleva(115109,
                    {nome(giorni[0]), nome(giorni[1]), nome(giorni[2]), rtl::DateTimeToStr(DallaData),
                     F_c_calendario},
                    &e);
        }
    }
    if (Pfg_cadenza_gg_rilascio == CadenzaMensile) {
        // The first day must be given here, while the two alternatives may be 0.
        if (giorni[0] < 1 || giorni[0] > 31) Solleva(109233, {giorni[0]});
        for (int i = 1; i < 3; ++i)
            if (giorni[i] < 0 || giorni[i] > 31) Solleva(109233, {giorni[i]});
        // A day that a month lacks matches nothing in that month: release day 31 searched forwards
        // from 1 April is first met on 31 May.
        return CercaRilascio(DallaData, Pfg_tipo_gg_rilascio,
                             [&](int64_t PNumeroGiorno) { return unoDei(GiornoDelMese(PNumeroGiorno)); });
    }
    // Reached with an unknown cadence: neither the day ranges nor the start date have been checked
    // by then.
    return 0;
}
