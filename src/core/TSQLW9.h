#pragma once
// The system's statement without result: time-out from KLQueryTimeOut.
#include "core/KLQueryTimeOut.h"
#include "platform/data/SqlStatement.h"

class TSQLW9 : public data::SqlStatement {
public:
    TSQLW9();
};
