#pragma once
// Process-wide command time-out, in seconds, given to every TQueryW9,
// TStoredProcW9 and TSQLW9 when it is created. 300 when the library is
// loaded; replaced when the configuration file is read, by any root object on
// any thread (hence atomic).
#include <atomic>

extern std::atomic<int> KLQueryTimeOut;

// The time-out that reading the configuration file sets: queryTimeOut, raised
// to lockTimeoutMs / 1000 + 2 when queryTimeOut > 0 and lockTimeoutMs is at
// least queryTimeOut * 1000 (302 with the defaults 300 and 300000).
int ComputeQueryTimeOut(int queryTimeOut, int lockTimeoutMs);
