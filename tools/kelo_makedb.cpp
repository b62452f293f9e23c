// Builds an embedded database file from the schema folder, then applies the data files of any
// further folders (every "*.sql" in name order, blocks separated by lines holding only "GO"):
//   kelo-makedb <schema folder> <database file> [<data folder>...]
// The database takes the place of any files of that name only when it is whole: a make that fails
// says so, exits with 1 and leaves no file of its own.
#include "platform/data/sqlite/SchemaBuilder.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: kelo-makedb <schema folder> <database file> [<data folder>...]\n";
        return 2;
    }
    const std::vector<std::string> dataFolders(argv + 3, argv + argc);
    try {
        data::sqlite::BuildDatabase(argv[1], argv[2], dataFolders);
    } catch (const std::exception& e) {
        std::cerr << "kelo-makedb: " << e.what() << "\n"
                  << "kelo-makedb: no database was made at " << argv[2]
                  << "; the make left none of its files behind\n";
        return 1;
    }
    return 0;
}
