#pragma once
// Working hours of plants, warehouses and work centres by calendar and day. A calendar cache
// (TKLCalendari) makes one empty manager and frees it; nothing fills or reads it yet.
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One time band of a calendar day.
class TKLOrario : public TObjectW9 {
public:
    int32_t id_calendario = 0;
    rtl::TDateTime ora_inizio = 0;
    rtl::TDateTime ora_fine = 0;
    std::string c_stabilimento;
    std::string c_calendario;
    std::string c_centro_lavoro;
    int32_t fg_giorno = 0;
    rtl::TDateTime dt_inizio_validita = 0;
    bool dt_inizio_validita_null = true;
    rtl::TDateTime dt_fine_validita = 0;
    bool dt_fine_validita_null = true;
};

// The time bands of one date.
class TKLDataOrario : public TObjectW9 {
public:
    std::vector<std::unique_ptr<TKLOrario>> ListaOrari;
};

class TKLGestoreOrari;

// The dates with their time bands of one warehouse, plant, work centre and calendar.
class TKLDateOrario : public TObjectW9 {
public:
    TKLGestoreOrari* FGestoreOrari = nullptr;
    std::map<rtl::TDateTime, std::unique_ptr<TKLDataOrario>> FListaDate;
    std::string Fc_magazzino;
    std::string Fc_stabilimento;
    std::string Fc_centro_lavoro;
    std::string Fc_calendario;
};

class TKLGestoreOrari : public TObjectW9MTest {
public:
    using TObjectW9MTest::TObjectW9MTest;

    std::vector<std::unique_ptr<TKLOrario>> FListaOrariCompleta;
    bool FDatiCaricati = false;
    std::map<std::string, std::unique_ptr<TKLDateOrario>> FMagazzini;
    std::map<std::string, std::unique_ptr<TKLDateOrario>> FCentri;
};
