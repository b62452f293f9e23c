#include "core/TIconManager.h"

// The first number of the registered-message range.
const unsigned KLTrayNotifyIconMsg = 0xC000;

std::intptr_t TIconManager::HandleTrayMessage(unsigned /*Msg*/, std::uintptr_t /*WParam*/,
                                              std::intptr_t /*LParam*/) {
    return 0;
}
