// Builds an embedded database file from the schema folder:
//   kelo-makedb <schema folder> <database file>
#include "platform/data/sqlite/SchemaBuilder.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kelo-makedb <schema folder> <database file>\n";
        return 2;
    }
    try {
        data::sqlite::BuildDatabase(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "kelo-makedb: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
