#pragma once
// The owner of the three managers that numbered value rules need: value rules (IEV),
// dimension rules (IED) and technical values (VT). Each is created on its first read (the
// value rules, which consult the technical values, bring them along) and lives as long as
// this owner, with everything it has read. The dressing manager and the
// price-list engine each create one.
#include "core/TObjectW9.h"

#include <memory>

class TKLIEVValGestore;
class TKLIEDValGestore;
class TKLRDGestoreVariantiTecniche;

class TKLGestoreRegoleValori : public TObjectW9MTest {
public:
    explicit TKLGestoreRegoleValori(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLGestoreRegoleValori() override;
    TKLGestoreRegoleValori(const TKLGestoreRegoleValori&) = delete;
    TKLGestoreRegoleValori& operator=(const TKLGestoreRegoleValori&) = delete;

    TKLIEVValGestore* GOBJGestoreIEV();
    TKLIEDValGestore* GOBJGestoreIED();
    TKLRDGestoreVariantiTecniche* GOBJGestoreVT();

private:
    std::unique_ptr<TKLRDGestoreVariantiTecniche> FGestoreVT;
    std::unique_ptr<TKLIEVValGestore> FGestoreIEV;
    std::unique_ptr<TKLIEDValGestore> FGestoreIED;
};
