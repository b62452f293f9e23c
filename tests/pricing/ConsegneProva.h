#pragma once
// The delivery-date fixture: a production and a shipping calendar, a brand whose company's plant
// uses them and ships from its warehouse, a customer of the brand in a shipping zone served by
// that warehouse, and lead-time rules, written into a test database.
//
//   Production calendar CP: Monday to Friday from Friday 2024-03-01 to Tuesday 2024-04-30,
//   except Monday 2024-04-01 and Thursday 2024-04-25.
//   Shipping calendar CS: the same weekdays from 2024-03-01 to Friday 2024-05-31, except Friday
//   2024-03-08, 2024-04-01, 2024-04-25 and Wednesday 2024-05-01.
//   Brand B1 -> company 1 -> plant P1 (calendars CP and CS) -> warehouse M1, the company's main
//   warehouse; customer 7 of B1 in zone Z1, served by M1 through route RZ1 of area AZ1.
//   Rules (valid at consegne::Adesso, 2024-03-01 09:00):
//     1  base, n_ordinamento 5, 10 days, delivery on Wednesday       (any article)
//     2  base, n_ordinamento 7, 5 days, delivery on Friday           (value NOCE of group FINITURA)
//     3  additional, 2 days                                          (category MANIGLIA)
//     4  additional, 30 days, cancelled
//     5  additional, 40 days, starting on 2024-03-02
#include "fixtures/TestDatabase.h"
#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <string>
#include <vector>

namespace consegne {

// The clock the rules are judged at, and the day an order leaves from.
inline const rtl::TDateTime Adesso = rtl::EncodeDate(2024, 3, 1) + rtl::EncodeTime(9, 0, 0, 0);
inline const rtl::TDateTime Partenza = rtl::EncodeDate(2024, 3, 1);

// The rows of a calendar: every day from `dal` to `al`, Monday to Friday working except the days
// of `festivi`, 8 standard and 2 overtime hours a working day.
inline std::string Calendario(const std::string& codice, rtl::TDateTime dal, rtl::TDateTime al,
                              const std::vector<rtl::TDateTime>& festivi = {}) {
    std::string sql = "INSERT INTO calendari (c_calendario, dt_calendario, fg_lavorativo, n_ore_standard, "
                      "n_ore_straordinario) VALUES ";
    for (rtl::TDateTime g = dal; g <= al; g += 1) {
        const bool festivo =
            rtl::DayOfTheWeek(g) > 5 || std::find(festivi.begin(), festivi.end(), g) != festivi.end();
        if (g != dal) sql += ", ";
        sql += "('" + codice + "', '" + rtl::DateTimeToIso(g) + "', " + (festivo ? "0, 0, 0)" : "1, 8, 2)");
    }
    return sql;
}

inline rtl::TDateTime Giorno(int anno, int mese, int giorno) {
    return rtl::EncodeDate(anno, mese, giorno);
}

// The production calendar CP and the shipping calendar CS.
inline void Calendari(fixtures::TestDatabase& db) {
    db.Exec(
        Calendario("CP", Giorno(2024, 3, 1), Giorno(2024, 4, 30), {Giorno(2024, 4, 1), Giorno(2024, 4, 25)}));
    db.Exec(Calendario("CS", Giorno(2024, 3, 1), Giorno(2024, 5, 31),
                       {Giorno(2024, 3, 8), Giorno(2024, 4, 1), Giorno(2024, 4, 25), Giorno(2024, 5, 1)}));
}

// A shipping zone served by a warehouse, through one route of one area, since 2020.
inline void Zona(fixtures::TestDatabase& db, const std::string& zona, const std::string& magazzino) {
    db.Exec("INSERT INTO tab_aree_spedizioni (c_area_spedizione, c_magazzino_spedizione) VALUES ('A" + zona +
            "', '" + magazzino + "')");
    db.Exec("INSERT INTO tab_percorsi (c_percorso, c_area_spedizione, c_magazzino_spedizione) VALUES ('R" +
            zona + "', 'A" + zona + "', '*')");
    db.Exec("INSERT INTO zone_percorsi (c_zona_spedizione, c_percorso, dt_inizio_validita) VALUES ('" + zona +
            "', 'R" + zona + "', '2020-01-01 00:00:00.000')");
}

// The brand chain on a plant and its warehouse: the plant works on CP and ships on CS, brand B1
// belongs to its company 1, whose main warehouse is the warehouse, B0 to no company; customer 7
// of B1 is in zone Z1, served by the warehouse.
inline void Marchio(fixtures::TestDatabase& db, const std::string& stabilimento,
                    const std::string& magazzino) {
    db.Exec("UPDATE tab_stabilimento SET c_calendario = 'CP', c_calendario_spedizione = 'CS', "
            "c_ditta_appartenenza = 1, fg_stabilimento_interno = 1 WHERE c_stabilimento = '" +
            stabilimento + "'");
    db.Exec("INSERT INTO marchi (c_marchio, ds_marchio) VALUES ('B1', 'Marchio uno'), ('B0', 'Senza ditta')");
    db.Exec("INSERT INTO ditte_marchi (c_marchio, c_ditta) VALUES ('B1', 1)");
    db.Exec(
        "INSERT INTO ditte (c_ditta, ds_ditta, annullato, c_magazzino_principale) VALUES (1, 'Ditta', 0, '" +
        magazzino + "')");
    db.Exec("DELETE FROM clienti WHERE c_nome = 7 AND c_marchio = 'B1'");
    db.Exec("INSERT INTO clienti (c_nome, c_marchio, c_zona_spedizione, c_magazzino_cliente) VALUES "
            "(7, 'B1', 'Z1', '*')");
    Zona(db, "Z1", magazzino);
}

// Calendars, plant P1, warehouse M1 and the brand chain on them; no rule.
inline void Anagrafiche(fixtures::TestDatabase& db) {
    Calendari(db);
    db.Exec("INSERT INTO tab_stabilimento (c_stabilimento) VALUES ('P1')");
    db.Exec("INSERT INTO tab_magazzini (c_magazzino, c_stabilimento) VALUES ('M1', 'P1')");
    Marchio(db, "P1", "M1");
}

// The five rules.
inline void Regole(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO tab_lead_time_rivenditori (n_pk, dt_inizio, n_ordinamento, c_categoria, "
            "c_gruppo_categoria, c_valore, gg_lead_time, annullato, fg_tipo, gg_consegna) VALUES "
            "(1, NULL, 5, '*', '*', '*', 10, 0, 1, 3), "
            "(2, '2024-02-01 00:00:00.000', 7, '*', 'FINITURA', 'NOCE', 5, 0, 1, 5), "
            "(3, NULL, 0, 'MANIGLIA', '*', '*', 2, 0, 2, 0), "
            "(4, NULL, 0, '*', '*', '*', 30, 1, 2, 0), "
            "(5, '2024-03-02 00:00:00.000', 0, '*', '*', '*', 40, 0, 2, 0)");
}

inline void Tutto(fixtures::TestDatabase& db) {
    Anagrafiche(db);
    Regole(db);
}

} // namespace consegne
