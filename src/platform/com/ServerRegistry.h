#pragma once
// The automation servers that this process can reach by class identifier, in place of the
// system's class registration and running-object table: a class registered here is created by
// CoCreateInstance, and an object registered as running is found by GetActiveObject. Nothing is
// registered by default (the library ships no outside server); a host, or a test, registers the
// servers it provides. Safe to use from several threads.
#include "platform/com/ComBase.h"

#include <functional>

// The class is not registered.
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
// No running object of the class.
constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);
// The server failed while making the object.
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;

// Makes a new object of the class and returns its IUnknown with one reference; may throw.
using ServerClassCreator = std::function<IUnknown*()>;

// Registers the class; a later registration of the same class replaces it until revoked. The
// cookie revokes it.
DWORD CoRegisterServerClass(REFCLSID rclsid, ServerClassCreator create);
// S_OK, or E_INVALIDARG for an unknown cookie.
HRESULT CoRevokeServerClass(DWORD cookie);

// A new object of the class, queried for riid: REGDB_E_CLASSNOTREG when the class is not
// registered, CO_E_SERVER_EXEC_FAILURE when its creator throws or returns nothing, the query's
// result when the object lacks riid. Aggregation is not supported (CLASS_E_NOAGGREGATION).
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);

// The running-object table: the object registered for a class (a reference is kept), found by
// GetActiveObject (MK_E_UNAVAILABLE when there is none) until revoked.
HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister);
HRESULT RevokeActiveObject(DWORD dwRegister, void* pvReserved);
HRESULT GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);
