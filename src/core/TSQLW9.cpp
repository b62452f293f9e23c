#include "core/TSQLW9.h"

TSQLW9::TSQLW9() {
    CommandTimeout = KLQueryTimeOut;
}
