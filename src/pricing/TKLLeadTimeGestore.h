#pragma once
// Delivery dates of a dealer's order from the lead-time rules of table tab_lead_time_rivenditori.
//
// A rule matches an order item (an article or alias with a search group, a model and one category
// value) and gives working days of production; the one base rule of an order item also gives the
// weekday goods are delivered on, the additional rules add their days. The date of an order item
// is counted on the production calendar of the brand's company, then on the shipping calendar of
// the shipping warehouse; the date of the order is the latest, and the log of the order item that
// gives it is added to the caller's log.
//
// The rules are read once per manager and kept until ClearRegole; they count as read only once
// every row was taken, so a failed read keeps nothing and the next LoadRegole reads again. Their
// validity is judged at the manager's creation time (dt_inizio).
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TKLCalendari;

// One lead-time rule ("*" in a code stands for any).
class TKLLeadTime : public TObjectW9 {
public:
    // fg_tipo of the base rule; any other value is an additional rule.
    static constexpr int32_t TipoBase = 1;

    int32_t n_pk = 0;
    int32_t n_ordinamento = 0; // precedence among base rules: the highest wins
    std::string c_articolo;
    std::string c_modello;
    std::string c_categoria;
    std::string c_gruppo_categoria;
    std::string c_valore;
    int32_t gg_consegna = 0;  // delivery weekday, 1 Monday .. 7 Sunday, 0 none
    int32_t gg_lead_time = 0; // working days of production
    int32_t fg_tipo = 0;
    int32_t fg_anticipa = 0; // 1: deliver on the weekday on or before the date
    std::string c_gruppo_ricerca;
    int32_t fg_da_definire = 0; // 0: any
};

// A rule applied to an order item, with the item it came from.
class TKLLeadTimeRigaOrdine : public TKLLeadTime {
public:
    std::string c_articolo_o;
    std::string c_gruppo_ricerca_o;
    std::string c_modello_o;
    std::string c_categoria_o;
    std::string c_gruppo_categoria_o;
    std::string c_valore_o;
    int32_t n_riga_o = 0;
    int32_t n_progressivo_o = 0;
};

// The rules applied to one order item: its base rule (null when none) and its additional rules by
// id, each a copy owned by the order item.
class TKLLeadTimeOrdine : public TObjectW9 {
public:
    // Appends a copy of the rule's fields and returns it.
    TKLLeadTimeRigaOrdine* AddLeadTime(const TKLLeadTime& PLt);

    TKLLeadTimeRigaOrdine* LeadTimeBase() const { return FLeadTimeBase; }
    void SetLeadTimeBase(TKLLeadTimeRigaOrdine* Value) { FLeadTimeBase = Value; }
    std::map<int32_t, TKLLeadTimeRigaOrdine*>& LeadTimeAggiuntivi() { return FLeadTimeAggiuntivi; }
    const std::map<int32_t, TKLLeadTimeRigaOrdine*>& LeadTimeAggiuntivi() const {
        return FLeadTimeAggiuntivi;
    }
    // Every copy made for the order item, a replaced base rule's included.
    const std::vector<std::unique_ptr<TKLLeadTimeRigaOrdine>>& ListaLeadTime() const {
        return FListaLeadTime;
    }

private:
    std::vector<std::unique_ptr<TKLLeadTimeRigaOrdine>> FListaLeadTime;
    TKLLeadTimeRigaOrdine* FLeadTimeBase = nullptr;
    std::map<int32_t, TKLLeadTimeRigaOrdine*> FLeadTimeAggiuntivi;
};

using TKLListaLeadTimeOrdine = std::vector<std::unique_ptr<TKLLeadTimeOrdine>>;

class TKLLeadTimeGestore : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLLeadTimeGestore";

    // No rules read; a calendar cache of its own; dt_inizio now.
    explicit TKLLeadTimeGestore(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLLeadTimeGestore() override;
    TKLLeadTimeGestore(const TKLLeadTimeGestore&) = delete;
    TKLLeadTimeGestore& operator=(const TKLLeadTimeGestore&) = delete;

    // Reads the rules once (one query): cancelled rows and rows starting after dt_inizio are
    // skipped, the others kept in the order the database returns them. A failure is raised and
    // keeps nothing.
    void LoadRegole();
    // Drops the rules, so that the next LoadRegole reads the table again.
    void ClearRegole();
    // Drops the calendars read (with their hours and usual suppliers), so that the next date reads
    // them again: what a connect to another database needs.
    void DimenticaCalendari();
    bool RegoleCaricate() const { return FRegoleCaricate; }
    const std::vector<std::unique_ptr<TKLLeadTime>>& ListaLeadTime() const { return FListaLeadTime; }

    // Applies one rule to one item of the order item Plto when it matches (exact, case-sensitive
    // codes; "*" in the rule matches anything, the rule's article also the item's alias and its
    // value also the non-significant value, fg_da_definire 0 any): a base rule replaces the order
    // item's base rule when there is none or the rule's n_ordinamento is higher; an additional
    // rule is added once per id.
    void ElaboraItem(TKLLeadTimeOrdine& Plto, const TKLLeadTime& Plt, const std::string& Pc_articolo_alias,
                     const std::string& Pc_articolo, const std::string& Pc_gruppo_ricerca,
                     const std::string& Pc_modello, const std::string& Pc_categoria,
                     const std::string& Pc_gruppo_categoria, const std::string& Pc_valore,
                     const std::string& Pc_valore_ns, int32_t Pfg_da_definire, int32_t Pn_riga,
                     int32_t Pn_progressivo);

    // The delivery date of the order: for each order item, from the first production working day
    // on or after Pdt_partenza, its lead time on the production calendar of the brand's company,
    // the first shipping working day, then the delivery weekday of its base rule on the shipping
    // calendar. The latest date wins; its order item's log is added to Plog (lines ended by CR
    // LF). No order item ending after Pdt_partenza: Pdt_partenza, and Plog as it was. Calendar
    // failures are raised unchanged.
    rtl::TDateTime Getdt_consegna(const std::string& Pc_marchio, const std::string& Pc_magazzino_spedizione,
                                  rtl::TDateTime Pdt_partenza, const TKLListaLeadTimeOrdine& Plto,
                                  std::string& Plog);

    rtl::TDateTime dt_inizio() const { return Fdt_inizio; }
    void Setdt_inizio(rtl::TDateTime Value) { Fdt_inizio = Value; }
    TKLCalendari& GestoreCalendari() { return *FGestoreCalendari; }

private:
    // The name of a weekday (0 "Non Impostato", 1 .. 7; "NESSUNA DESCRIZIONE" for others).
    std::string NomeGiorno(int32_t PGiorno) const;

    rtl::TDateTime Fdt_inizio;
    std::vector<std::unique_ptr<TKLLeadTime>> FListaLeadTime;
    std::unique_ptr<TKLCalendari> FGestoreCalendari;
    bool FRegoleCaricate = false;
};
