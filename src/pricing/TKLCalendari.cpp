#include "pricing/TKLCalendari.h"

#include "core/TKLGestoreConnessioni.h"
#include "core/TdmBuffers.h"
#include "pricing/TKLGestoreCalendari.h"
#include "pricing/TKLGestoreOrari.h"
#include "pricing/TKLMRPListaFornitore.h"

TKLCalendari::TKLCalendari(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni),
      FGestoreOrari(std::make_unique<TKLGestoreOrari>(PGestoreConnessioni)),
      FListaFornitoriAbituali(std::make_unique<TKLMRPListaFornitore>(PGestoreConnessioni)) {}

TKLCalendari::~TKLCalendari() = default;

TKLGestoreCalendari& TKLCalendari::GetCalendario(const std::string& Pc_calendario) {
    const auto trovato = FListaCalendari.find(Pc_calendario);
    if (trovato != FListaCalendari.end()) return *trovato->second;
    auto calendario = std::make_unique<TKLGestoreCalendari>(FGestoreConnessioni);
    calendario->CaricaCalendario(Pc_calendario);
    return *FListaCalendari.emplace(Pc_calendario, std::move(calendario)).first->second;
}

TKLGestoreCalendari& TKLCalendari::GetCalendarioSpedizioneDaMagazzino(const std::string& Pc_magazzino,
                                                                      bool pVerificaAncheCalProd) {
    TdmBuffers* buffers = FGestoreConnessioni->dmBuffers();
    if (!FMagazziniRefresh) {
        buffers->RefreshMagazzini();
        buffers->RefreshCentri();
        FMagazziniRefresh = true;
    }
    return GetCalendario(buffers->GetCodCalendarioSpedizioneDaMagazzino(Pc_magazzino, pVerificaAncheCalProd));
}
