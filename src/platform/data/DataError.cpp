#include "platform/data/DataError.h"

#include <unistd.h>

namespace data {

std::string DeadlockVictimText() {
    return "Your transaction (process ID #" + std::to_string(getpid()) +
           ") was deadlocked with another process and has been chosen as the deadlock victim. Rerun your "
           "transaction.";
}

} // namespace data
