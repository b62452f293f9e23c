#pragma once
// The catalogue message a call raises, for tests of the layers that raise KLExcW9.
#include "core/KLExcW9.h"

#include <string>

namespace kltest {

// The number of the catalogue message Chiamata raises as KLExcW9 (0 when it raises none);
// with PInterno, also the text of the error it carries (MessaggioExc).
template <class F> int MessaggioSollevato(F Chiamata, std::string* PInterno = nullptr) {
    try {
        Chiamata();
    } catch (const KLExcW9& e) {
        if (PInterno) *PInterno = e.MessaggioExc();
        return e.Messaggio();
    }
    return 0;
}

} // namespace kltest
