/*
 * Holds one process-wide table of class creators and running objects behind a single mutex.
 * CoCreateInstance finds a creator for the class, runs it and queries the new object, while
 * GetActiveObject hands out an object that is already running. Both lists draw their cookies from
 * one counter and are searched from the back, so the newest entry is found first. Creators, and
 * the release in RevokeActiveObject, run outside the lock because they may call back into these
 * functions.
 */
#include "platform/com/ServerRegistry.h"

#include "platform/com/ComPtr.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct ServerClass {
    DWORD cookie;
    CLSID clsid;
    // Shared so that CoCreateInstance can go on using the creator after it drops the lock, even if
    // the class is revoked meanwhile.
    std::shared_ptr<const ServerClassCreator> create;
};

struct ActiveObject {
    DWORD cookie;
    CLSID clsid;
    com::ComPtr<IUnknown> object;
};

struct Registry {
    std::mutex mutex;
    std::vector<ServerClass> classes;
    std::vector<ActiveObject> running;
    DWORD nextCookie = 1;
};

Registry& TheRegistry() {
    // Built on first use, so a registration made during static initialisation finds it ready.
    static Registry registry;
    return registry;
}

} // namespace

DWORD CoRegisterServerClass(REFCLSID rclsid, ServerClassCreator create) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const DWORD cookie = r.nextCookie++;
    r.classes.push_back({cookie, rclsid, std::make_shared<const ServerClassCreator>(std::move(create))});
    return cookie;
}

HRESULT CoRevokeServerClass(DWORD cookie) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto it = r.classes.begin(); it != r.classes.end(); ++it)
        if (it->cookie == cookie) {
            r.classes.erase(it);
            return S_OK;
        }
    return E_INVALIDARG;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD /*dwClsContext*/, REFIID riid,
                         void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    std::shared_ptr<const ServerClassCreator> create;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        // The latest registration of the class wins.
        for (auto it = r.classes.rbegin(); it != r.classes.rend(); ++it)
            if (it->clsid == rclsid) {
                create = it->create;
                break;
            }
    }
    if (!create) return REGDB_E_CLASSNOTREG;
    // The creator runs outside the lock: it may register or look up servers itself.
    com::ComPtr<IUnknown> object;
    try {
        object = com::ComPtr<IUnknown>::Attach((*create)());
    } catch (...) {
        return CO_E_SERVER_EXEC_FAILURE;
    }
    if (!object) return CO_E_SERVER_EXEC_FAILURE;
    // The query adds the caller's own reference, and the creator's is dropped when object goes out
    // of scope. If the query fails, an object that nobody else holds is therefore destroyed here.
    return object->QueryInterface(riid, ppv);
}

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD /*dwFlags*/, DWORD* pdwRegister) {
    if (punk == nullptr || pdwRegister == nullptr) return E_INVALIDARG;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    *pdwRegister = r.nextCookie++;
    r.running.push_back({*pdwRegister, rclsid, com::ComPtr<IUnknown>(punk)});
    return S_OK;
}

HRESULT RevokeActiveObject(DWORD dwRegister, void* /*pvReserved*/) {
    com::ComPtr<IUnknown> released; // let go of outside the lock
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (auto it = r.running.begin(); it != r.running.end(); ++it)
            if (it->cookie == dwRegister) {
                // Moved out before the erase so that nothing is released under the lock. The last
                // Release may run a destructor that calls back here, and the mutex is not
                // recursive.
                released = std::move(it->object);
                r.running.erase(it);
                return S_OK;
            }
    }
    return E_INVALIDARG;
}

HRESULT GetActiveObject(REFCLSID rclsid, void* /*pvReserved*/, IUnknown** ppunk) {
    if (ppunk == nullptr) return E_POINTER;
    *ppunk = nullptr;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // The reference is added while the lock is held, so a revoke on another thread cannot free the
    // object between finding and counting it.
    for (auto it = r.running.rbegin(); it != r.running.rend(); ++it)
        if (it->clsid == rclsid) {
            *ppunk = it->object.get();
            (*ppunk)->AddRef();
            return S_OK;
        }
    return MK_E_UNAVAILABLE;
}
