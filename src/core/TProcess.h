#pragma once
// A program run to its end on the caller's thread (TProcess), and the run of a plug-in program
// with its exchange file (TProcessPlugIn).
//
// On this platform a program is started with its arguments as a list (no command line to
// split), in its working folder, in a process group of its own. The priority classes of the
// other platform have no effect here (the program runs at the caller's priority) and there is no
// window to hide. A run may have a time limit: when it runs out the program and whatever it
// started are killed, and the run reports it.
#include "core/TObjectW9.h"

#include <string>
#include <vector>

enum TPriorita { tpHIGH, tpIDLE, tpNORMAL, tpREALTIME, tpCONSOLE };

class TProcess : public TObjectW9MTest {
public:
    explicit TProcess(TKLGestoreConnessioni* PGestoreConnessioni) : TObjectW9MTest(PGestoreConnessioni) {}

    std::string NomeApplicazione;
    // The arguments given to the program after its own name.
    std::vector<std::string> LineaDiComando;
    std::string JobDir;
    TPriorita Priorita = tpNORMAL;
    bool LancioInvisibile = false;
    // Milliseconds the program may run; 0 or less: no limit.
    long TempoMassimo = 0;

    // Runs the program and waits for its end (or its time limit). False when there is no program
    // name or the program could not be started (the reason in ErroreAvvio).
    bool EseguiSincrono();

    // The process id of the last run (0 before).
    int Handle() const { return FHandle; }
    // The exit code of the last run (128 + the signal when a signal ended it).
    int CodiceUscita() const { return FCodiceUscita; }
    // Whether the last run was stopped at its time limit.
    bool TempoScaduto() const { return FTempoScaduto; }
    const std::string& ErroreAvvio() const { return FErroreAvvio; }

private:
    int FHandle = 0;
    int FCodiceUscita = 0;
    bool FTempoScaduto = false;
    std::string FErroreAvvio;
};

class TProcessPlugIn : public TProcess {
public:
    using TProcess::TProcess;

    // Runs PExeName in its own folder with the single argument "-F" followed by the path of the
    // exchange file (the form a program of the other platform receives once its command line
    // -F"<file>" is split). True when it ran to its end with exit code 0.
    bool EseguiPlugIn(const std::string& PExeName, const std::string& PFileInput);
};
