#pragma once
// The usual suppliers with their brand and calendar. A calendar cache (TKLCalendari) makes one
// empty list and frees it; nothing fills or reads it yet.
#include "core/TObjectW9.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TKLMRPFornitore : public TObjectW9 {
public:
    int32_t Fc_fornitore = 0;
    int32_t Fc_ditta = 0;
    std::string Fc_marchio;
    std::string Fc_calendario;
};

class TKLMRPListaFornitore : public TObjectW9MTest {
public:
    using TObjectW9MTest::TObjectW9MTest;

    bool FCalendariCaricati = false;
    std::map<std::string, std::unique_ptr<TKLMRPFornitore>> FFornitori;
};
