// The watch of a database's files says "may have moved" for every change on the way to them
// (the files, the folders that hold them) and for nothing else.
#include "platform/data/sqlite/FileWatch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// A temporary folder holding a/b/db and a/b/db-aux.
struct Files {
    Files() {
        std::string tmpl = (fs::temp_directory_path() / "kelo-watch-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("Cannot create a temporary folder");
        root = tmpl;
        fs::create_directories(root / "a" / "b");
        fs::create_directories(root / "beside");
        std::ofstream(Db()) << "db";
        std::ofstream(Aux()) << "aux";
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path Db() const { return root / "a" / "b" / "db"; }
    fs::path Aux() const { return root / "a" / "b" / "db-aux"; }
    fs::path root;
};

void Write(const fs::path& path) {
    std::ofstream(path) << "new";
}

TEST(FileWatch, SaysMovedForEveryChangeOnTheWayToTheFilesAndOnlyThen) {
    struct Case {
        const char* name;
        bool moved;
        void (*change)(const Files& f);
    } cases[] = {
        {"nothing", false, [](const Files&) {}},
        {"the files written", false,
         [](const Files& f) {
             std::ofstream(f.Db(), std::ios::app) << "more";
             std::ofstream(f.Aux(), std::ios::app) << "more";
         }},
        {"a file beside them made, renamed and deleted", false,
         [](const Files& f) {
             Write(f.Db().string() + "-wal");
             fs::rename(f.Db().string() + "-wal", f.Db().string() + "-old");
             fs::remove(f.Db().string() + "-old");
         }},
        {"a folder beside renamed", false,
         [](const Files& f) { fs::rename(f.root / "beside", f.root / "x"); }},
        {"the file deleted", true, [](const Files& f) { fs::remove(f.Db()); }},
        {"the file renamed away", true, [](const Files& f) { fs::rename(f.Db(), f.Db().string() + "2"); }},
        {"a file renamed over the second file", true,
         [](const Files& f) {
             Write(f.root / "new");
             fs::rename(f.root / "new", f.Aux());
         }},
        {"their folder renamed", true,
         [](const Files& f) { fs::rename(f.root / "a" / "b", f.root / "a" / "c"); }},
        {"a folder above renamed", true, [](const Files& f) { fs::rename(f.root / "a", f.root / "z"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Files f;
        data::sqlite::FileWatch watch({f.Db().string(), f.Aux().string()});
        if (!watch.Watching()) GTEST_SKIP() << "the temporary folder's file system is not watched";
        EXPECT_TRUE(watch.MayHaveMoved()) << "a new watch knows nothing of the time before it";
        watch.Rearm();
        EXPECT_FALSE(watch.MayHaveMoved());
        c.change(f);
        EXPECT_EQ(watch.MayHaveMoved(), c.moved);
        EXPECT_EQ(watch.MayHaveMoved(), c.moved) << "asked again";
        watch.Rearm();
        if (c.moved) {
            watch.MarkMoved();
            EXPECT_TRUE(watch.MayHaveMoved()) << "marked by the caller";
        }
    }
}

// Two watches of files in one folder: a change of one file is the concern of its watch only, and
// the end of one watch leaves the other watching.
TEST(FileWatch, WatchesOfOneFolderAreApart) {
    Files f;
    auto first = std::make_unique<data::sqlite::FileWatch>(std::vector<std::string>{f.Db().string()});
    data::sqlite::FileWatch second({f.Aux().string()});
    if (!second.Watching()) GTEST_SKIP() << "the temporary folder's file system is not watched";
    first->Rearm();
    second.Rearm();
    fs::remove(f.Db());
    EXPECT_TRUE(first->MayHaveMoved());
    EXPECT_FALSE(second.MayHaveMoved());
    first.reset();
    fs::remove(f.Aux());
    EXPECT_TRUE(second.MayHaveMoved());
}

// Through a symbolic link the file could change without an event: it is not watched, and the
// watch always says "may have moved".
TEST(FileWatch, ASymbolicLinkOnTheWayIsNotWatched) {
    Files f;
    fs::create_directory_symlink(f.root / "a", f.root / "link");
    data::sqlite::FileWatch watch({(f.root / "link" / "b" / "db").string()});
    watch.Rearm();
    EXPECT_FALSE(watch.Watching());
    EXPECT_TRUE(watch.MayHaveMoved());
}

} // namespace
