// The article tables and procedures of schema/ are the ones the readers' column
// tables make: a column added to a reader and not to its procedure fails here.
#include "SchemaDatiArticoloProva.h"
#include "fixtures/TestDatabase.h"
#include "fixtures/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(SchemaDatiArticolo, SchemaFileIsTheOneTheReadersMake) {
    std::string path = fixtures::SchemaFolder() + "/" + fixtures::FileSchemaDatiArticolo;
    std::string expected = fixtures::GeneraSchemaDatiArticolo(false);
    if (fixtures::ReadFile(path) != expected) {
        std::string made = std::string(KELO_BUILD_DIR) + "/" + fixtures::FileSchemaDatiArticolo;
        std::ofstream(made, std::ios::binary) << expected;
        FAIL() << path << " differs from the readers' column tables; the text they make is in " << made
               << ": copy it over the schema file.";
    }
}

} // namespace
