#pragma once
// The wrapper of the hub's delivery-date calculator (ivkdatetestata), handed out by GestioneDate of
// the root object. The calculator lives as long as the hub: a wrapper kept after the root object
// was released reports it as freed; one kept over a Reset goes on working on the same calculator.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TVKKLGestioneDate;

class tvkdatetestata : public com::AutomationObject<tvkdatetestata, ivkdatetestata> {
public:
    explicit tvkdatetestata(automation::Target<TVKKLGestioneDate> PGestioneDate);

    static const com::HandlerTable<tvkdatetestata>& Handlers();

private:
    std::shared_ptr<TVKKLGestioneDate> GestioneDate() const { return FOBJGestioneDate.Lock(); }

    automation::Target<TVKKLGestioneDate> FOBJGestioneDate;
};
