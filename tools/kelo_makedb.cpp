// Builds an embedded database file from the schema folder, then applies the data files of any
// further folders (every "*.sql" in name order, blocks separated by lines holding only "GO"):
//   kelo-makedb <schema folder> <database file> [<data folder>...]
// The database takes the place of any files of that name only when it is whole: a make that fails
// says so, exits with 1 and leaves no file of its own (its last line names any it could not
// remove, and where the old database's files are if they are not under their names). A make
// interrupted by SIGINT, SIGTERM or SIGHUP stops as a failed make does, then ends by that signal;
// a signal that was ignored when the make started (under nohup, in a script's background job)
// stays ignored. Makes in one folder take turns; one over a database in use is refused; what a
// make that was killed left is put right by the next make of that name, which says so.
#include "platform/data/sqlite/SchemaBuilder.h"

#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The signal that asked the make to stop (0: none).
volatile std::sig_atomic_t caught = 0;

extern "C" void Catch(int signal) {
    caught = signal;
}

bool StopAsked() {
    return caught != 0;
}

// The make stops on the signals that interrupt a program from its terminal, its session or
// another program, instead of ending at once and leaving its working files behind. One that the
// make's starter ignores (nohup, a shell's background job) stays ignored.
void StopOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = Catch;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void Say(const std::string& line) {
    std::cerr << "kelo-makedb: " << line << "\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: kelo-makedb <schema folder> <database file> [<data folder>...]\n";
        return 2;
    }
    const std::vector<std::string> dataFolders(argv + 3, argv + argc);
    StopOnInterrupt();
    try {
        data::sqlite::BuildDatabase(argv[1], argv[2], dataFolders, StopAsked, Say);
    } catch (const std::exception& e) {
        // What the engine says of a statement it broke off is the signal's doing.
        const int signal = caught;
        if (signal != 0)
            std::cerr << "kelo-makedb: stopped by a signal (" << strsignal(signal) << ")\n";
        else
            std::cerr << "kelo-makedb: " << e.what() << "\n";
        const auto* failed = dynamic_cast<const data::sqlite::EMakeFailed*>(&e);
        std::cerr << "kelo-makedb: "
                  << (failed != nullptr ? failed->Closing()
                                        : "no database was made at " + std::string(argv[2]) +
                                              "; the make left none of its files behind")
                  << "\n";
        if (signal != 0) {
            // Ended by the signal, as its sender expects.
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
        return 1;
    }
    return 0;
}
