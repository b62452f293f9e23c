// The delivery dates through the automation interface, every member called by name
// (GetIDsOfNames and Invoke) as a script host does: the root object's GestioneDate, an element and
// its child dated, the child's parent kept, a Reset followed by a date request, the wrapper after
// the root object's release, and what a member gives back on bad input.
#include "automation/tvkdatetestata.h"
#include "automation/DateProva.h"
#include "automation/DispatchCallProva.h"
#include "automation/TW9comElemento.h"
#include "automation/TW9comGestore.h"
#include "automation/TvkKelo.h"
#include "automation/WrapperProva.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dispatchcall::Call;
using dispatchcall::Get;
using dispatchcall::Object;
using V = com::Variant;

constexpr WORD kPut = DISPATCH_PROPERTYPUT;

V Data(rtl::TDateTime value) {
    V v;
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

class DateByName : public ::testing::Test, public dateprova::MondoDate {
protected:
    DateByName() {
        db_.Insert("tab_utenti", {{"c_utente", "*"}, {"c_lingua", "*"}, {"c_gruppo_utenti", "*"}});
    }
    void SetUp() override {
        kelo_ = TvkKelo::Create();
        const auto connect =
            Call(kelo_, "ConnettiLocalDB", DISPATCH_METHOD, {V::Text(""), V::Text(db_.Path())});
        ASSERT_EQ(connect.hr, S_OK) << connect.description;
    }
    void TearDown() override {
        if (kelo_) kelo_->Release();
    }
    // Calls that must succeed.
    dispatchcall::Outcome Ok(IDispatch* object, const std::string& name, WORD flags,
                             std::vector<V> args = {}) {
        dispatchcall::Outcome out = Call(object, name, flags, std::move(args));
        EXPECT_EQ(out.hr, S_OK) << name << ": " << out.description;
        return out;
    }
    // A dressed element of ART, F1, M1 whose COL is `colore`, made by `how` on `from`.
    com::ComPtr<IDispatch> Elemento(IDispatch* from, const char* how, const std::string& colore) {
        com::ComPtr<IDispatch> e = Object<IDispatch>(Ok(from, how, DISPATCH_METHOD));
        Ok(e.get(), "SetArticolo", DISPATCH_METHOD, {V::Text("ART")});
        Ok(e.get(), "c_famiglia", kPut, {V::Text("F1")});
        Ok(e.get(), "c_modello", kPut, {V::Text("M1")});
        Ok(e.get(), "LeggiVestizione", DISPATCH_METHOD);
        com::ComPtr<IDispatch> categorie =
            Object<IDispatch>(Ok(e.get(), "ListaCategorieVestizione", kGetFlags));
        com::ComPtr<IDispatch> col =
            Object<IDispatch>(Ok(categorie.get(), "GetCategoria", kGetFlags, {V::I4(0)}));
        Ok(col.get(), "c_valore_impostato", kPut, {V::Text(colore)});
        return e;
    }
    static LONG Id(IDispatch* e) { return Get(e, "n_id").result.lVal; }
    com::ComPtr<IDispatch> GestioneDate() { return Object<IDispatch>(Ok(kelo_, "GestioneDate", kGetFlags)); }
    // The calculator for customer 7 of brand B1 leaving on the fixture's departure, with an element
    // listed.
    com::ComPtr<IDispatch> GestioneDate(IDispatch* elemento) {
        com::ComPtr<IDispatch> date = GestioneDate();
        Ok(date.get(), "c_cliente", kPut, {V::I4(7)});
        Ok(date.get(), "c_marchio", kPut, {V::Text("B1")});
        Ok(date.get(), "dt_partenza_calcolo", kPut, {Data(consegne::Partenza)});
        Ok(date.get(), "AddElemento", DISPATCH_METHOD, {V::I4(Id(elemento))});
        return date;
    }

    static constexpr WORD kGetFlags = DISPATCH_PROPERTYGET | DISPATCH_METHOD;
    TvkKelo* kelo_ = nullptr;
};

TEST_F(DateByName, AnElementAndAChildGetTheirDeliveryDateAndTheChildKeepsItsParent) {
    com::ComPtr<IDispatch> padre = Elemento(kelo_, "NuovoElemento", "BIA");
    com::ComPtr<IDispatch> figlio = Elemento(padre.get(), "AddElementoFiglio", "ROS");
    com::ComPtr<IDispatch> date = GestioneDate(padre.get());
    // The parent with its ROS child: 5 + 2 + 3 working days, Friday 15 March.
    dispatchcall::Outcome data = Ok(date.get(), "Getdt_consegna", DISPATCH_METHOD);
    ASSERT_EQ(data.result.vt, VT_DATE);
    EXPECT_EQ(rtl::DateToIso(data.result.date), "2024-03-15");
    // The child by id too: its own order item ends on Wednesday 27 March.
    Ok(date.get(), "AddElemento", DISPATCH_METHOD, {V::I4(Id(figlio.get()))});
    Ok(date.get(), "log_calcolo", kPut, {V::Text("")});
    EXPECT_EQ(rtl::DateToIso(Ok(date.get(), "Getdt_consegna", DISPATCH_METHOD).result.date), "2024-03-27");
    const std::string log = dispatchcall::Text(Get(date.get(), "log_calcolo"));
    EXPECT_EQ(
        log.rfind("Magazzino Spedizione <M1> Calendario Produttivo <CP> Calendario Spedizione <CS>\r\n", 0),
        0u)
        << log;
    EXPECT_NE(log.find("Data Spedizione Fine <2024-03-27>\r\n"), std::string::npos);

    TW9comGestore& hub = kelo_->OBJGestore();
    EXPECT_EQ(hub.GetElementoDaId(Id(figlio.get()))->NodoPadre(), hub.GetElementoDaId(Id(padre.get())))
        << "the date request left the tree as it was";
    EXPECT_EQ(Get(Object<IDispatch>(Get(padre.get(), "ListaElementiFigli")).get(), "Count").result.lVal, 1);

    // The members read back what was put.
    EXPECT_EQ(Get(date.get(), "c_cliente").result.lVal, 7);
    EXPECT_EQ(dispatchcall::Text(Get(date.get(), "c_marchio")), "B1");
    EXPECT_EQ(Get(date.get(), "dt_partenza_calcolo").result.date, consegne::Partenza);
    Ok(date.get(), "log_calcolo", kPut, {V::Text("nota")});
    EXPECT_EQ(dispatchcall::Text(Get(date.get(), "log_calcolo")), "nota");
    // An unknown id is logged; Clear empties list and log and sets the departure to today.
    Ok(date.get(), "AddElemento", DISPATCH_METHOD, {V::I4(42)});
    EXPECT_EQ(dispatchcall::Text(Get(date.get(), "log_calcolo")), "notaId <42> non trovato\r\n");
    Ok(date.get(), "Clear", DISPATCH_METHOD);
    EXPECT_EQ(dispatchcall::Text(Get(date.get(), "log_calcolo")), "");
    EXPECT_EQ(Get(date.get(), "c_cliente").result.lVal, 0);
    EXPECT_EQ(dispatchcall::Text(Get(date.get(), "c_marchio")), "*");
    EXPECT_EQ(Get(date.get(), "dt_partenza_calcolo").result.date, vestizioneprova::Oggi());
}

TEST_F(DateByName, AResetThenADateRequestReadsNoFreedElement) {
    com::ComPtr<IDispatch> padre = Elemento(kelo_, "NuovoElemento", "BIA");
    com::ComPtr<IDispatch> figlio = Elemento(padre.get(), "AddElementoFiglio", "ROS");
    com::ComPtr<IDispatch> date = GestioneDate(padre.get());
    Ok(date.get(), "AddElemento", DISPATCH_METHOD, {V::I4(Id(figlio.get()))});
    Ok(kelo_, "Reset", DISPATCH_METHOD);
    Ok(date.get(), "log_calcolo", kPut, {V::Text("")});
    // The elements went with the Reset, and so did the calculator's list: the departure.
    EXPECT_EQ(Ok(date.get(), "Getdt_consegna", DISPATCH_METHOD).result.date, consegne::Partenza);
    EXPECT_EQ(Get(padre.get(), "n_id").description, std::string(automation::kOggettoLiberato) + "\r\n");
    // The calculator is the hub's: a wrapper taken before the Reset and a new one are the same.
    com::ComPtr<IDispatch> nuovo = Elemento(kelo_, "NuovoElemento", "BIA");
    Ok(GestioneDate().get(), "AddElemento", DISPATCH_METHOD, {V::I4(Id(nuovo.get()))});
    EXPECT_EQ(rtl::DateToIso(Ok(date.get(), "Getdt_consegna", DISPATCH_METHOD).result.date), "2024-03-12");
}

TEST_F(DateByName, TheWrapperReportsTheCalculatorFreedWithTheRootObject) {
    com::ComPtr<IDispatch> date = GestioneDate();
    kelo_->Release();
    kelo_ = nullptr;
    for (const char* member :
         {"c_cliente", "c_marchio", "log_calcolo", "dt_partenza_calcolo", "Getdt_consegna", "Clear"}) {
        const dispatchcall::Outcome out = Get(date.get(), member);
        EXPECT_EQ(out.hr, DISP_E_EXCEPTION) << member;
        EXPECT_EQ(out.scode, E_UNEXPECTED) << member;
        EXPECT_EQ(out.description, std::string(automation::kOggettoLiberato) + "\r\n") << member;
    }
}

TEST_F(DateByName, BadInputGetsAClearErrorAndChangesNothing) {
    com::ComPtr<IDispatch> date = GestioneDate();
    Ok(date.get(), "c_cliente", kPut, {V::I4(7)});
    // A text that is no number for the customer, a date that is no date.
    EXPECT_EQ(Call(date.get(), "c_cliente", kPut, {V::Text("sette")}).hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Get(date.get(), "c_cliente").result.lVal, 7);
    EXPECT_EQ(Call(date.get(), "AddElemento", DISPATCH_METHOD).hr, DISP_E_PARAMNOTOPTIONAL);
    // A date no DATE holds.
    EXPECT_EQ(Call(date.get(), "dt_partenza_calcolo", kPut, {Data(1e7)}).hr, DISP_E_OVERFLOW);
    // A departure outside the calendars: the calendar's message, and the log as it was.
    Ok(date.get(), "c_marchio", kPut, {V::Text("B1")});
    Ok(date.get(), "dt_partenza_calcolo", kPut, {Data(consegne::Giorno(2025, 1, 1))});
    Ok(date.get(), "AddElemento", DISPATCH_METHOD,
       {V::I4(Id(Elemento(kelo_, "NuovoElemento", "BIA").get()))});
    const dispatchcall::Outcome out = Call(date.get(), "Getdt_consegna", DISPATCH_METHOD);
    EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(out.scode, E_UNEXPECTED);
    EXPECT_NE(out.description.find("IL CALENDARIO CP E' INCOMPLETO"), std::string::npos) << out.description;
    EXPECT_EQ(dispatchcall::Text(Get(date.get(), "log_calcolo")), "");
}

} // namespace
