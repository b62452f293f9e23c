// Week numbers of the company calendar: the first day of the week and the rule for the first
// week of a year come from the company parameters read at connect.
#include "core/TKLGesDatiAziendali.h"

#include "platform/rtl/DateTime.h"

#include <cmath>

rtl::TDateTime TKLGesDatiAziendali::FirstDayFirstWeek(int Anno, int g, int mode) {
    const rtl::TDateTime d = rtl::EncodeDate(Anno, 1, 1);
    const int w = rtl::DayOfWeek(d);
    if (mode == 2) {
        static const int spostamento[8] = {0, 1, 0, -1, -2, -3, 3, 2}; // by day of week, Sunday = 1
        return d + spostamento[w];
    }
    return g >= w ? d + (g - w) : d + 7 - (w - g);
}

int TKLGesDatiAziendali::WeekNumber(rtl::TDateTime Data, int g, int mode) {
    int anno = 0, mese = 0, giorno = 0;
    rtl::DecodeDate(Data, anno, mese, giorno);
    if (anno == 0) return 0;
    const rtl::TDateTime data = rtl::DateOf(Data);
    if (mode == 2) {
        // ISO 8601: the week of the Thursday of the date's week.
        const rtl::TDateTime giovedi = data - (rtl::DayOfTheWeek(data) - 4);
        int a = 0, m = 0, gg = 0;
        rtl::DecodeDate(giovedi, a, m, gg);
        return static_cast<int>((giovedi - rtl::EncodeDate(a, 1, 1)) / 7) + 1;
    }
    const rtl::TDateTime primo = FirstDayFirstWeek(anno, g, mode);
    const int c = static_cast<int>(std::floor(data - primo));
    if (mode == 1) {
        if (c < 0) return 1;
        return c / 7 + 1 + (primo != rtl::EncodeDate(anno, 1, 1) ? 1 : 0);
    }
    if (c < 0) return WeekNumber(rtl::EncodeDate(anno - 1, 12, 31), g, mode);
    return c / 7 + 1;
}

int TKLGesDatiAziendali::YearWeekNumber(rtl::TDateTime Data, int g, int mode) {
    int anno = 0, mese = 0, giorno = 0;
    rtl::DecodeDate(Data, anno, mese, giorno);
    if (anno == 0) return 0;
    const rtl::TDateTime data = rtl::DateOf(Data);
    if (mode == 1) return anno;
    if (mode == 0) return data < FirstDayFirstWeek(anno, g, mode) ? anno - 1 : anno;
    int risultato = anno;
    if (data < FirstDayFirstWeek(anno, g, mode))
        risultato = anno - 1;
    else if (data >= FirstDayFirstWeek(anno + 1, g, mode))
        risultato = anno + 1;
    if (rtl::DayOfWeek(rtl::EncodeDate(risultato, 12, 25)) == 2 && WeekNumber(Data, g, mode) == 53)
        risultato = risultato + 1;
    return risultato;
}

rtl::TDateTime TKLGesDatiAziendali::DtIni(int anno, int settimana, int g, int mode) {
    if (anno == 0 || settimana == 0) return 0;
    const rtl::TDateTime primo = FirstDayFirstWeek(anno, g, mode);
    if (mode == 1) {
        const rtl::TDateTime capodanno = rtl::EncodeDate(anno, 1, 1);
        if (settimana == 1) return capodanno;
        return primo != capodanno ? primo + (settimana - 2) * 7.0 : primo + (settimana - 1) * 7.0;
    }
    if (mode == 2 && settimana == 53 && rtl::DayOfWeek(rtl::EncodeDate(anno, 12, 25)) == 2)
        return FirstDayFirstWeek(anno + 1, g, mode);
    return primo + (settimana - 1) * 7.0;
}

rtl::TDateTime TKLGesDatiAziendali::KLGetFirstDayFirstWeek(int Anno) const {
    return FirstDayFirstWeek(Anno, KLPAggSettimana, KLPAPrimaSettimanaAnno);
}
int TKLGesDatiAziendali::KLWeekNumber(rtl::TDateTime Data) const {
    return WeekNumber(Data, KLPAggSettimana, KLPAPrimaSettimanaAnno);
}
int TKLGesDatiAziendali::KLYearWeekNumber(rtl::TDateTime Data) const {
    return YearWeekNumber(Data, KLPAggSettimana, KLPAPrimaSettimanaAnno);
}
rtl::TDateTime TKLGesDatiAziendali::KLDtIni(int anno, int settimana) const {
    return DtIni(anno, settimana, KLPAggSettimana, KLPAPrimaSettimanaAnno);
}
