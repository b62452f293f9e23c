#include "automation/KeloServer.h"

#include "automation/TvkKelo.h"
#include "automation/TypeLibraryServer.h"
#include "core/KLDatabase.h"
#include "core/TIconManager.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Module.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace automation {

namespace {

// The server's factory list: the one creatable coclass.
com::ClassFactory* FactoryTvkKelo() {
    static com::ClassFactory factory(CLSID_tvkkelo, [] { return com::CreateCountedObject<TvkKelo>(); });
    return &factory;
}

// Reports live root objects when the library goes away, if asked to.
struct UnloadReport {
    ~UnloadReport() { ReportUnreleasedObjects(); }
};

} // namespace

void CaricaLibreria() {
    static std::once_flag once;
    std::call_once(once, [] {
        FactoryTvkKelo();
        KLNomeApplicazione = kNomeApplicazione;
        // The tray window and the progress state live from the load to the unload (inert here).
        [[maybe_unused]] static TIconManager iconManager;
        [[maybe_unused]] static KLStatoProgresso statoProgresso;
        static UnloadReport report;
    });
}

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    CaricaLibreria();
    com::ClassFactory* const factories[] = {FactoryTvkKelo()};
    return com::GetClassObject(factories, 1, rclsid, riid, ppv);
}

HRESULT CanUnloadNow() {
    CaricaLibreria();
    return com::Module::CanUnloadNow();
}

HRESULT GetInstanceByName(const char* name, void** instance) {
    CaricaLibreria();
    if (!instance) return E_POINTER;
    *instance = nullptr;
    if (!name || std::string(name) != kNomeInterfacciaRadice) return E_FAIL;
    try {
        *instance = TvkKelo::Create()->GetInterface();
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void ReportUnreleasedObjects() {
    if (!ReportMemoryLeaks()) return;
    const int live = TvkKelo::LiveCount();
    if (live > 0) std::fprintf(stderr, "Oggetti non rilasciati: %d TvkKelo\n", live);
}

} // namespace automation
