// Builds an embedded database file from the schema folder, then applies the data files of any
// further folders (every "*.sql" in name order, blocks separated by lines holding only "GO"):
//   kelo-makedb <schema folder> <database file> [<data folder>...]
#include "platform/data/Connection.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: kelo-makedb <schema folder> <database file> [<data folder>...]\n";
        return 2;
    }
    try {
        data::sqlite::BuildDatabase(argv[1], argv[2]);
        if (argc > 3) {
            data::Connection connection;
            connection.Params().kind = data::BackendKind::SQLite;
            connection.Params().initialFileName = argv[2];
            connection.Open();
            for (int i = 3; i < argc; ++i)
                data::sqlite::ApplyDataFolder(connection, argv[i]);
            connection.Close();
        }
    } catch (const std::exception& e) {
        std::cerr << "kelo-makedb: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
