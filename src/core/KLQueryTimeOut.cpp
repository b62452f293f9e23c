#include "core/KLQueryTimeOut.h"

std::atomic<int> KLQueryTimeOut = 300;

int ComputeQueryTimeOut(int queryTimeOut, int lockTimeoutMs) {
    if (queryTimeOut > 0 &&
        static_cast<long long>(lockTimeoutMs) >= static_cast<long long>(queryTimeOut) * 1000)
        return lockTimeoutMs / 1000 + 2;
    return queryTimeOut;
}
