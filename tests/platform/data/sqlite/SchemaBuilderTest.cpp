// A make asked to stop fails as a failed make does: nothing of it is left, and the database of
// its name keeps every file, the committed rows of its "-wal" file included.
#include "platform/data/sqlite/SchemaBuilder.h"
#include "fixtures/AnotherProgram.h"
#include "fixtures/FolderListing.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"
#include "platform/data/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// What the stop functions look at (a stop function takes no arguments).
std::string replacedFile;    // the main file of the database the make replaces
ino_t replacedInode = 0;     // its inode before the make
bool stoppedInPlace = false; // the stop was asked with the new main file under that name

bool StopAtOnce() {
    return true;
}

// Stops the make once its new main file has taken the name of the one it replaces: the last
// moment a make can still be undone, with every file it replaces moved aside.
bool StopOnceInPlace() {
    struct stat st {};
    stoppedInPlace = ::stat(replacedFile.c_str(), &st) == 0 && st.st_ino != replacedInode;
    return stoppedInPlace;
}

TEST(SchemaBuilder, AMakeStoppedLeavesTheDatabaseOfItsNameAsItWas) {
    struct Case {
        const char* name;
        data::sqlite::StopRequested stop;
    };
    const Case cases[] = {
        {"stopped at its first step", StopAtOnce},
        {"stopped once its new files have their names", StopOnceInPlace},
    };
    fixtures::TestDatabase db;
    db.Disconnect();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(db.Path()).parent_path() / ("fermata" + std::to_string(++n));
        fs::create_directory(folder);
        replacedFile = (folder / "kelo.db").string();
        fs::copy_file(db.Path(), replacedFile);
        fs::copy_file(data::sqlite::AuxiliaryPath(db.Path()), data::sqlite::AuxiliaryPath(replacedFile));
        fixtures::WriteAsAnotherProgram(
            replacedFile,
            "PRAGMA wal_autocheckpoint=0; CREATE TABLE nel_wal (n INTEGER); INSERT INTO nel_wal VALUES (1)",
            true);
        ASSERT_GT(fs::file_size(replacedFile + "-wal"), 0u);
        struct stat st {};
        ASSERT_EQ(::stat(replacedFile.c_str(), &st), 0);
        replacedInode = st.st_ino;
        stoppedInPlace = false;
        const auto before = fixtures::FolderListing(folder);
        try {
            data::sqlite::BuildDatabase(fixtures::SchemaFolder(), replacedFile, {}, c.stop);
            ADD_FAILURE() << "the make went on";
        } catch (const data::EConnectionError& e) {
            EXPECT_NE(std::string(e.what()).find("the make was stopped"), std::string::npos) << e.what();
        }
        EXPECT_EQ(stoppedInPlace, c.stop == StopOnceInPlace);
        const auto after = fixtures::FolderListing(folder);
        EXPECT_TRUE(after == before) << "before:\n"
                                     << fixtures::Describe(before) << "after:\n"
                                     << fixtures::Describe(after);
    }
}

} // namespace
