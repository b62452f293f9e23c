#pragma once
// The switch-off records of the dressing rule grid: a row with fg_not 1 switches off the rule
// rows of its id for the containers its keys name.
#include "core/TObjectW9.h"
#include "dressing/Tw9comRegoleVestizioneDA.h"
#include "platform/rtl/ObjectDictionary.h"

#include <cstdint>
#include <string>

// A switch-off record: the rule id it switches off and the container keys it applies to.
class TKLIncEscRegolaEsclusa : public TObjectW9 {
public:
    explicit TKLIncEscRegolaEsclusa(const DressingRuleRecord& PRiga);
    int32_t n_id_regola() const { return Fn_id_regola; }
    const std::string& c_gruppo_vestizione() const { return Fc_gruppo_vestizione; }
    const std::string& c_famiglia_contenitore() const { return Fc_famiglia_contenitore; }
    const std::string& c_modello_contenitore() const { return Fc_modello_contenitore; }
    const std::string& c_griglia_varianti_contenitore() const { return Fc_griglia_varianti_contenitore; }
    const std::string& c_gruppo_vestizione_contenitore() const { return Fc_gruppo_vestizione_contenitore; }
    const std::string& c_articolo_contenitore() const { return Fc_articolo_contenitore; }

private:
    int32_t Fn_id_regola;
    std::string Fc_gruppo_vestizione;
    std::string Fc_famiglia_contenitore;
    std::string Fc_modello_contenitore;
    std::string Fc_griglia_varianti_contenitore;
    std::string Fc_gruppo_vestizione_contenitore;
    std::string Fc_articolo_contenitore;
};

// The switched-off rule ids of an element: rule id -> switch-off record (not owned; create it
// as TKLIncEscRegoleEscluse escluse(0)).
using TKLIncEscRegoleEscluse = rtl::ObjectDictionary<int32_t, TKLIncEscRegolaEsclusa>;
