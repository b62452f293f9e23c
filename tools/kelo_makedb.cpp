// Builds an embedded database file from the schema folder, then applies the data files of any
// further folders (every "*.sql" in name order, blocks separated by lines holding only "GO"):
//   kelo-makedb <schema folder> <database file> [<data folder>...]
#include "platform/data/Connection.h"
#include "platform/data/sqlite/SchemaBuilder.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs every block of every "*.sql" file of folder on the connection, in one transaction.
void ApplyDataFolder(data::Connection& connection, const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    connection.StartTransaction();
    try {
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::string line, block;
            auto run = [&] {
                if (block.find_first_not_of(" \t\r\n") != std::string::npos) connection.ExecSQL(block);
                block.clear();
            };
            while (std::getline(in, line)) {
                if (rtl::Trim(line) == "GO")
                    run();
                else
                    block += line + "\n";
            }
            run();
        }
        connection.Commit();
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

} // namespace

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
                ApplyDataFolder(connection, argv[i]);
            connection.Close();
        }
    } catch (const std::exception& e) {
        std::cerr << "kelo-makedb: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
