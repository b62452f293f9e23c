// A C++ host built against the installed header and pkg-config file only: the class factory, the
// root object through its vtable and through IDispatch by name, and the exported runtime on the
// results. Prints "ok" and exits 0 when every check holds.
#include <kelo/kelo.h>

#include <cstdio>
#include <string>

namespace {

int failures = 0;

// Records the failure and carries on, so one run reports every failed check; main turns the count
// into exit code 1.
void Check(bool condition, const char* what, int line) {
    if (condition) return;
    std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, line, what);
    ++failures;
}
// A macro, so that the printed text and line number are those of the failing check.
#define CHECK(condition) Check((condition), #condition, __LINE__)

// Takes the length from the BSTR, so embedded zeros are kept, and a null one becomes an empty
// string.
std::u16string Text(BSTR b) {
    return b ? std::u16string(b, SysStringLen(b)) : std::u16string();
}

// Borrows the caller's reference and leaves the count unchanged: the one QueryInterface adds is
// released at the end.
void Drive(ivkkelo* kelo) {
    BSTR byVtable = nullptr;
    CHECK(kelo->get_versione_dll(&byVtable) == S_OK);

    // The same property by name, through IDispatch.
    std::u16string name = u"versione_dll";
    LPOLESTR names[] = {&name[0]};
    DISPID id = DISPID_UNKNOWN;
    CHECK(kelo->GetIDsOfNames(IID_NULL, names, 1, 0, &id) == S_OK);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep = {};
    UINT argErr = 0;
    CHECK(kelo->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, &excep, &argErr) == S_OK);
    CHECK(result.vt == VT_BSTR && !Text(byVtable).empty() && Text(result.bstrVal) == Text(byVtable));

    VARIANT copy;
    VariantInit(&copy);
    CHECK(VariantCopy(&copy, &result) == S_OK && copy.bstrVal != result.bstrVal);
    // Source and destination are the same variant here, so freeing the destination before copying
    // would lose the text.
    CHECK(VariantCopy(&copy, &copy) == S_OK && Text(copy.bstrVal) == Text(byVtable));
    CHECK(VariantClear(&result) == S_OK && VariantClear(&copy) == S_OK);
    SysFreeString(byVtable);

    IDispatch* dispatch = nullptr;
    CHECK(kelo->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)) == S_OK);
    if (dispatch) dispatch->Release();
}

} // namespace

int main() {
    void* instance = nullptr;
    CHECK(get_InstanceByName("ivkkelo", &instance) == S_OK && instance);
    if (instance) {
        auto* kelo = static_cast<ivkkelo*>(instance);
        Drive(kelo);
        // Zero shows that the reference from get_InstanceByName was the only one left after Drive.
        CHECK(kelo->Release() == 0);
    }

    IClassFactory* factory = nullptr;
    CHECK(DllGetClassObject(CLSID_tvkelemento, IID_IClassFactory, reinterpret_cast<void**>(&factory)) ==
              CLASS_E_CLASSNOTAVAILABLE &&
          !factory);
    CHECK(DllGetClassObject(CLSID_tvkkelo, IID_IClassFactory, reinterpret_cast<void**>(&factory)) == S_OK &&
          factory);
    if (factory) {
        ivkkelo* made = nullptr;
        CHECK(factory->CreateInstance(nullptr, IID_ivkkelo, reinterpret_cast<void**>(&made)) == S_OK && made);
        // The factory and perhaps its object are still held here; the S_OK check further down must
        // stay after both releases.
        CHECK(DllCanUnloadNow() == S_FALSE);
        if (made) {
            Drive(made);
            made->Release();
        }
        factory->Release();
    }
    CHECK(DllCanUnloadNow() == S_OK);

    if (failures) return 1;
    std::puts("ok");
    return 0;
}
