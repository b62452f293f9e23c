#pragma once
// What the configurator's registries own and what refers to it: registries own their system
// objects through std::shared_ptr; wrappers, child lists and parent links hold std::weak_ptr
// and reach the object through LockTarget, which gives a clear error once the object was freed
// (by a Reset, a ResetOrdine or the release of its root object) instead of touching it.
#include "platform/rtl/Exception.h"

#include <memory>
#include <string>

namespace automation {

// A system object reached after it was freed.
class EObjectFreed : public rtl::Exception {
public:
    explicit EObjectFreed(const std::string& PClasse)
        : rtl::Exception("Oggetto " + PClasse +
                         " liberato: non è più utilizzabile (Reset, ResetOrdine o "
                         "rilascio dell'oggetto principale)") {}
};

// The object behind a weak reference, or EObjectFreed naming its class when it is gone.
template <class T> std::shared_ptr<T> LockTarget(const std::weak_ptr<T>& PRiferimento, const char* PClasse) {
    std::shared_ptr<T> oggetto = PRiferimento.lock();
    if (!oggetto) throw EObjectFreed(PClasse);
    return oggetto;
}

} // namespace automation
