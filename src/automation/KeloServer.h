#pragma once
// The library's entry points as the exports of the shared object call them (kelo_library.cpp
// gives them C linkage): the class factory of tvkkelo, the unload test, registration and
// get_InstanceByName. The first call of any of them runs the load routine once: the factory
// list gets the factory of tvkkelo and the global application name is set.
#include "platform/com/ComBase.h"

namespace automation {

// The interface name get_InstanceByName accepts, exactly and case-sensitively.
inline constexpr const char* kNomeInterfacciaRadice = "ivkkelo";
// The application name every database connection announces.
inline constexpr const char* kNomeApplicazione = "VASK_KELO_ZEZODARAZA";

// The load routine (runs once; every entry point below calls it).
void CaricaLibreria();

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
HRESULT CanUnloadNow();
// A new root object by interface name: "ivkkelo" gives S_OK and the object with the caller's one
// reference (not counted by CanUnloadNow); anything else E_FAIL and null. E_POINTER when
// instance is null.
HRESULT GetInstanceByName(const char* name, void** instance);

// What ReportMemoryLeaks reports: called when the library is unloaded or the process ends.
void ReportUnreleasedObjects();

} // namespace automation
