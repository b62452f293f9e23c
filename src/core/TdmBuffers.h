#pragma once
// The reference-table caches of one connection manager. Each cache is loaded by
// one query on the primary connection the first time it is needed and dropped
// by RefreshAll. This class holds only the references it is created with; the
// caches themselves are added with the cache code.
#include "core/TObjectW9.h"

class KLDatabase;
class KLAPPENV;
class TKLGesDatiAziendali;

class TdmBuffers : public TObjectW9 {
public:
    // Keeps the three references; runs no query.
    TdmBuffers(KLDatabase* PConnessionePrimaria, TKLGesDatiAziendali* PKLGesDatiAziendali,
               KLAPPENV* PKLGesAPPENV);
    ~TdmBuffers() override;
    TdmBuffers(const TdmBuffers&) = delete;
    TdmBuffers& operator=(const TdmBuffers&) = delete;

    KLDatabase* ConnessionePrimaria() const { return FConnessionePrimaria; }
    TKLGesDatiAziendali* KLGesDatiAziendali() const { return FKLGesDatiAziendali; }
    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }

    // Drops every cache so that the next use reloads it.
    void RefreshAll();

private:
    KLDatabase* FConnessionePrimaria;
    TKLGesDatiAziendali* FKLGesDatiAziendali;
    KLAPPENV* FKLGesAPPENV;
};
