#pragma once
// The time slots of a price list. A price list keeps the delta points of its current release,
// of a future release and of up to six past releases in separate column families; a slot names
// the family a computation reads. The order is the system's own and is not the numbering of the
// order-row slot codes (fg_tipo_delta_punti): never convert one into the other by a cast.
#include <string>

enum TKLtyDeltaPunti {
    dpAttuale,
    dpFuturo,
    dpPassato1,
    dpPassato2,
    dpPassato3,
    dpPassato4,
    dpPassato5,
    dpPassato6,
};

// How many past releases a price list keeps.
inline constexpr int PastSlotCount = 6;

// The slot of the n-th past release, n from 1 to PastSlotCount.
TKLtyDeltaPunti PastSlot(int n);

// The catalogue message that names a slot ("Attuale", "Futuro", "Passato 1" ... "Passato 6").
int SlotNameMessage(TKLtyDeltaPunti slot);

// The name of a slot in a language (the catalogue text of SlotNameMessage).
std::string SlotName(TKLtyDeltaPunti slot, const std::string& language);
