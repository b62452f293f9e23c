/*
 * Turns a past-release number into its slot and a slot into its message number and name, throwing
 * std::out_of_range for values outside the range.
 */
#include "pricing/TKLtyDeltaPunti.h"

#include "core/KLMessaggio.h"

#include <stdexcept>

TKLtyDeltaPunti PastSlot(int n) {
    if (n < 1 || n > PastSlotCount) throw std::out_of_range("no past slot " + std::to_string(n));
    // Needs the past slots consecutive in the enum: n = 3 gives dpPassato1 + 2, dpPassato3.
    return static_cast<TKLtyDeltaPunti>(dpPassato1 + (n - 1));
}

int SlotNameMessage(TKLtyDeltaPunti slot) {
    // Listed one by one because the numbers are not consecutive: dpPassato2 is 107030, dpPassato3
    // 111957.
    switch (slot) {
    case dpAttuale:
        return 107028;
    case dpFuturo:
        return 107032;
    case dpPassato1:
        return 107029;
    case dpPassato2:
        return 107030;
    case dpPassato3:
        return 111957;
    case dpPassato4:
        return 112096;
    case dpPassato5:
        return 112097;
    case dpPassato6:
        return 112098;
    }
    throw std::out_of_range("no time slot " + std::to_string(static_cast<int>(slot)));
}

std::string SlotName(TKLtyDeltaPunti slot, const std::string& language) {
    return KLMessaggio(language, SlotNameMessage(slot));
}
