#pragma once
// The server module's lock count: objects that keep the library loaded (objects made by a class
// factory, LockServer(TRUE)) count here; DllCanUnloadNow answers from it.
#include "platform/com/ComBase.h"

namespace com {

class Module {
public:
    static void Lock();
    static void Unlock();
    static LONG LockCount();
    // S_OK when nothing holds the module, else S_FALSE.
    static HRESULT CanUnloadNow();
};

} // namespace com
