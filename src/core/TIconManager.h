#pragma once
// The notification-area (tray) window and the progress-window state that the library sets up
// when it loads and releases when it unloads. On Linux there is no notification area and no
// progress window: the icon manager owns no window, no tray message ever arrives, and the
// progress state stays as it starts; nothing of the system reads or writes either.
#include <array>
#include <cstdint>
#include <string>

// Window-message number of the tray callbacks (a number of the registered-message range, the
// same for the whole process).
extern const unsigned KLTrayNotifyIconMsg;

class TIconManager {
public:
    TIconManager() = default;
    TIconManager(const TIconManager&) = delete;
    TIconManager& operator=(const TIconManager&) = delete;

    // The hidden window of the tray callbacks: none on Linux.
    std::uintptr_t FHWindow = 0;

    // What the window does with a message: every message, the tray callback included, gets the
    // default handling, which on Linux is nothing (the result is 0).
    std::intptr_t HandleTrayMessage(unsigned Msg, std::uintptr_t WParam, std::intptr_t LParam);
};

// The process-wide state of the progress window: titles and labels of ten levels, one further
// text, two level indexes, a flag, a counter and a 16-byte area.
struct KLStatoProgresso {
    std::array<std::string, 20> Testi;
    std::string Testo;
    int LivelloTitolo = -1;
    int LivelloEtichetta = -1;
    bool Attivo = false;
    int Contatore = 0;
    std::array<std::uint8_t, 16> Area{};
};
