#pragma once
// The delivery date of configured elements for a customer and brand (the hub's OBJGestioneDate).
//
// The caller adds the ids of the top elements of an order, sets customer, brand and departure
// date, and asks for the date. The calculator finds the shipping warehouse of the customer's
// shipping zone, turns every element and its children into the items of the lead-time rules (one
// per chosen variant value, see TW9comElemento::VociConsegna) and hands them, as plain values, to
// the lead-time manager of the pricing layer. Problems met on the way (an unknown id, a customer
// without row for the brand) are written to log_calcolo and the calculation goes on.
//
// The calculator keeps its own list of the elements to date: adding an element leaves the
// element tree as it is (a child added by id keeps its parent). The list holds the elements as
// std::weak_ptr with their ids; the hub empties it when it frees its elements (Reset,
// ResetOrdine), and an element freed otherwise (a child that a new explosion of its parent
// replaces) is one the calculator no longer knows: the next date request writes its id to the log
// as it does an unknown id's, leaves it out of the list and dates the others.
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TKLLeadTimeGestore;
class TKLLeadTimeOrdine;
class TW9comElemento;
class TW9comGestoreBase;

class TVKKLGestioneDate : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TVKKLGestioneDate";

    // A lead-time manager of its own, no element, shipping warehouse "*" not computed, then Clear.
    TVKKLGestioneDate(TW9comGestoreBase* PGestore, TKLGestoreConnessioni* PGestoreConnessioni);
    ~TVKKLGestioneDate() override;
    TVKKLGestioneDate(const TVKKLGestioneDate&) = delete;
    TVKKLGestioneDate& operator=(const TVKKLGestioneDate&) = delete;

    // Adds the hub's element of that id (once), a registered one or one of a warehouse code the hub
    // holds (TW9comGestoreBase::ElementToDate); an unknown id adds the line "Id <id> non trovato"
    // to the log instead.
    void AddElemento(int32_t Pn_id);
    // No element; customer 0, brand "*", departure today, empty log. The computed shipping
    // warehouse stays.
    void Clear();
    // The shipping warehouse of the customer's zone for the brand, computed once (until customer
    // or brand change): a customer without row for the brand takes zone "*" and adds the line
    // "Cliente <brand> <customer> non trovato" to the log. Kept only once computed whole.
    void CalcolaMagazzinoSpedizione();
    // The delivery date of the elements listed: the line "Id <id> non trovato" for each element
    // freed since it was listed (which leaves the list), the shipping warehouse, the lead-time
    // rules (read once, until the hub's Reset), one order item per element with its children's
    // items, then the lead-time manager's date, whose log is added to log_calcolo in place of the
    // log the previous request added (when that still ends log_calcolo).
    rtl::TDateTime Getdt_consegna();
    // What the hub's resets do: the elements listed are forgotten (the hub frees them) and, with
    // PRegole, the lead-time rules dropped.
    void LiberaElementi(bool PRegole);
    // What a new connect of the root object does: the lead-time rules and the calendars are dropped
    // and the shipping warehouse is to be computed again, all from the new database; the elements
    // listed stay.
    void DimenticaDatiLetti();

    int32_t c_cliente() const { return Fc_cliente; }
    // A different customer makes the shipping warehouse be computed again.
    void Setc_cliente(int32_t Value);
    const std::string& c_marchio() const { return Fc_marchio; }
    // A different brand makes the shipping warehouse be computed again.
    void Setc_marchio(const std::string& Value);
    rtl::TDateTime dt_partenza() const { return Fdt_partenza; }
    void Setdt_partenza(rtl::TDateTime Value) { Fdt_partenza = Value; }
    const std::string& log_calcolo() const { return Flog_calcolo; }
    void Setlog_calcolo(const std::string& Value);
    bool c_magazzino_calcolato() const { return Fc_magazzino_calcolato; }
    const std::string& c_magazzino_spedizione() const { return Fc_magazzino_spedizione; }
    int Elementi() const { return static_cast<int>(FListaElementi.size()); }
    TKLLeadTimeGestore& GestoreLeadTime() { return *FGestoreLeadTime; }

private:
    // Every lead-time rule with every item of the element, then the same for each of its
    // children, depth first in order; an element reached twice (a child listed under two
    // parents, or a ring of child lists) is taken once.
    void ElaboraElemento(const std::shared_ptr<TW9comElemento>& PElemento, TKLLeadTimeOrdine& POrdine);

    TW9comGestoreBase* FGestore;
    std::unique_ptr<TKLLeadTimeGestore> FGestoreLeadTime;
    int32_t Fc_cliente = 0;
    rtl::TDateTime Fdt_partenza = 0;
    std::string Flog_calcolo;
    // What the last date request added at the end of Flog_calcolo.
    std::string Flog_ultimo_calcolo;
    // An element listed, with the id it was added by (which names it once it is freed).
    struct ElementoElencato {
        int32_t n_id;
        std::weak_ptr<TW9comElemento> elemento;
    };
    std::vector<ElementoElencato> FListaElementi;
    std::string Fc_marchio = "*";
    bool Fc_magazzino_calcolato = false;
    std::string Fc_magazzino_spedizione = "*";
};
