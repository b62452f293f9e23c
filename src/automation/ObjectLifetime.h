#pragma once
// What the configurator's registries own and what refers to it: registries own their system
// objects through std::shared_ptr; wrappers, child lists and parent links hold std::weak_ptr
// and reach the object through LockTarget, which gives a clear error once the object was freed
// (by a Reset, a ResetOrdine, a new explosion of its parent element or the release of its root
// object) instead of touching it.
//
// The failure carries E_UNEXPECTED and the one text of a freed object, the same a wrapper's own
// target gives (automation/WrapperTarget.h): a caller sees one failure whichever of the two found
// the object gone.
#include "platform/com/MemberBoundary.h"

#include <memory>
#include <string>

namespace automation {

// The description of the failure of a use of an object that no longer exists.
inline constexpr const char* kOggettoLiberato =
    "Oggetto liberato: non e' piu' utilizzabile (Reset, ResetOrdine, nuova esplosione dell'elemento padre, "
    "nuova vestizione o nuova lettura del listino, rilascio dell'elemento o dell'oggetto principale)";

// A system object reached after it was freed; the class it was is kept for the log, not the text.
class EObjectFreed : public com::ComError {
public:
    explicit EObjectFreed(const std::string& PClasse)
        : com::ComError(E_UNEXPECTED, kOggettoLiberato), FClasse(PClasse) {}
    const std::string& Classe() const { return FClasse; }

private:
    std::string FClasse;
};

// The object behind a weak reference, or EObjectFreed naming its class when it is gone.
template <class T> std::shared_ptr<T> LockTarget(const std::weak_ptr<T>& PRiferimento, const char* PClasse) {
    std::shared_ptr<T> oggetto = PRiferimento.lock();
    if (!oggetto) throw EObjectFreed(PClasse);
    return oggetto;
}

} // namespace automation
