/* A C host built against the installed header and pkg-config file only: it makes and frees the
 * library's texts and variants with the exported runtime, and drives the root object through its
 * vtable in C form and through IDispatch as C calls it. Its argument is the version kelo.pc
 * reports, which must be the library's. Prints "ok" and exits 0 when every check holds. */
#include <kelo/kelo.h>

#include <stdio.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);                          \
            ++failures;                                                                                      \
        }                                                                                                    \
    } while (0)

static void Runtime(void) {
    static const OLECHAR text[] = {'a', 0, 'b', 0};
    BSTR b = SysAllocStringLen(text, 3);
    VARIANT v, copy;
    CHECK(b != NULL && SysStringLen(b) == 3 && b[1] == 0 && b[2] == 'b' && b[3] == 0);
    CHECK(SysAllocString(NULL) == NULL && SysStringLen(NULL) == 0);
    SysFreeString(NULL);

    VariantInit(&v);
    VariantInit(&copy);
    CHECK(v.vt == VT_EMPTY);
    v.vt = VT_BSTR;
    v.bstrVal = b;
    CHECK(VariantCopy(&copy, &v) == S_OK);
    CHECK(copy.vt == VT_BSTR && copy.bstrVal != b && SysStringLen(copy.bstrVal) == 3 &&
          memcmp(copy.bstrVal, text, sizeof text) == 0);
    CHECK(VariantClear(&v) == S_OK && v.vt == VT_EMPTY);
    CHECK(VariantClear(&copy) == S_OK && copy.vt == VT_EMPTY);
    CHECK(VariantClear(NULL) == E_INVALIDARG);
    v.vt = 0x0FFF;
    CHECK(VariantClear(&v) == DISP_E_BADVARTYPE && v.vt == 0x0FFF);
}

/* Whether a BSTR holds the ASCII text. */
static int SameText(BSTR b, const char* text) {
    UINT i, n = SysStringLen(b);
    if (n != strlen(text)) return 0;
    for (i = 0; i < n; ++i)
        if (b[i] != (OLECHAR)(unsigned char)text[i]) return 0;
    return 1;
}

/* IDispatch as C calls it: riid is a pointer, IID_NULL's address; a null one is refused as any
 * other IID, and the member is not run. */
static void DispatchByName(ivkkelo* kelo, BSTR version) {
    static OLECHAR name[] = {'v', 'e', 'r', 's', 'i', 'o', 'n', 'e', '_', 'd', 'l', 'l', 0};
    LPOLESTR names[1];
    DISPID id = DISPID_UNKNOWN;
    DISPPARAMS none = {NULL, NULL, 0, 0};
    VARIANT result;
    names[0] = name;
    VariantInit(&result);
    CHECK(kelo->lpVtbl->GetIDsOfNames(kelo, NULL, names, 1, 0, &id) == DISP_E_UNKNOWNINTERFACE);
    CHECK(kelo->lpVtbl->GetIDsOfNames(kelo, &IID_NULL, names, 1, 0, &id) == S_OK && id == 3);
    CHECK(kelo->lpVtbl->Invoke(kelo, id, NULL, 0, DISPATCH_PROPERTYGET, &none, &result, NULL, NULL) ==
              DISP_E_UNKNOWNINTERFACE &&
          result.vt == VT_EMPTY);
    CHECK(kelo->lpVtbl->Invoke(kelo, id, &IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, NULL, NULL) ==
              S_OK &&
          result.vt == VT_BSTR && SysStringLen(result.bstrVal) == SysStringLen(version) &&
          memcmp(result.bstrVal, version, SysStringLen(version) * sizeof(OLECHAR)) == 0);
    VariantClear(&result);
}

static void RootObject(const char* expectedVersion) {
    void* instance = NULL;
    ivkkelo* kelo;
    BSTR version = NULL, missing = (BSTR)1;
    VARIANT object, copy;
    IErrorInfo* info = NULL;
    BSTR description = NULL;

    CHECK(get_InstanceByName("IVKKELO", &instance) == E_FAIL && instance == NULL);
    CHECK(get_InstanceByName("ivkkelo", &instance) == S_OK && instance != NULL);
    if (!instance) return;
    kelo = (ivkkelo*)instance;

    CHECK(kelo->lpVtbl->get_versione_dll(kelo, &version) == S_OK && SysStringLen(version) > 0);
    /* The version pkg-config reports is the library's own. */
    CHECK(SameText(version, expectedVersion));
    DispatchByName(kelo, version);
    SysFreeString(version);

    /* A variant holding the root object: the copy takes one more reference, clearing gives it back. */
    VariantInit(&object);
    VariantInit(&copy);
    object.vt = VT_DISPATCH;
    object.pdispVal = (IDispatch*)kelo;
    CHECK(VariantCopy(&copy, &object) == S_OK && copy.pdispVal == object.pdispVal);
    CHECK(kelo->lpVtbl->AddRef(kelo) == 3 && kelo->lpVtbl->Release(kelo) == 2);
    CHECK(VariantClear(&copy) == S_OK);
    CHECK(kelo->lpVtbl->AddRef(kelo) == 2 && kelo->lpVtbl->Release(kelo) == 1);

    /* A member that fails (no session yet) leaves its result null and its error information. */
    CHECK(kelo->lpVtbl->get_versione_db(kelo, &missing) == E_UNEXPECTED && missing == NULL);
    CHECK(KeloGetErrorInfo(0, &info) == S_OK && info != NULL);
    if (info) {
        CHECK(info->lpVtbl->GetDescription(info, &description) == S_OK && SysStringLen(description) > 0);
        SysFreeString(description);
        info->lpVtbl->Release(info);
    }

    CHECK(kelo->lpVtbl->Release(kelo) == 0);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: host_c <version kelo.pc reports>\n");
        return 2;
    }
    Runtime();
    RootObject(argv[1]);
    if (failures) return 1;
    puts("ok");
    return 0;
}
