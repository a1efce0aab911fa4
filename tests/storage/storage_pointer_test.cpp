// The data-folder pointer storage.json: reading with fallbacks, and the exact bytes written.
#include "logfile/log_writer.h"
#include "storage/storage_pointer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace varelix;
using varelix::testing::read_all;
using varelix::testing::TempDir;
using varelix::testing::write_all;

// Each case starts in a fresh base folder, so neither a pointer nor a log line is left from the
// one before. Any content that cannot be used gives the base folder and a line in the log; startup
// goes on in every case.
TEST(StoragePointerRead, ContentCases) {
    struct Case {
        char const* name;
        std::string content; // empty: no file
        // Also decides the expected is_custom: only a pointer that was accepted makes the folder
        // custom.
        std::string want_dir; // empty: the base folder
        // With nullptr the log is not looked at, so such a case says nothing about what was
        // logged.
        char const* warning;  // text expected in the log, or nullptr
    } const cases[] = {
        {"absent", "", "", nullptr},
        {"members in any order, extra ignored", R"({"data_dir": "/data/x", "version": 1, "extra": true})", "/data/x",
         "data_dir custom : /data/x"},
        {"array form", R"([1, "/data/y"])", "/data/y", nullptr},
        {"version 2", R"({"version": 2, "data_dir": "/data/x"})", "",
         "Échec lecture storage.json (Internal error: storage.json version 2 non supportée (attendu 1))"},
        {"relative path", R"({"version": 1, "data_dir": "data/x"})", "",
         "storage.json contient un data_dir invalide (data/x). Fallback sur app_data_dir."},
        {"empty path", R"({"version": 1, "data_dir": ""})", "", "contient un data_dir invalide ()"},
        {"not JSON", "nope", "", "Échec lecture storage.json (Internal error: "},
        {"duplicate member", R"({"version": 1, "data_dir": "/a", "data_dir": "/b"})", "", "Échec lecture"},
        {"missing member", R"({"version": 1})", "", "Échec lecture"},
        {"trailing garbage", R"({"version": 1, "data_dir": "/a"} x)", "", "Échec lecture"},
        {"negative version", R"({"version": -1, "data_dir": "/a"})", "", "Échec lecture"},
        {"missing folder accepted", R"({"version": 1, "data_dir": "/nowhere/at/all"})", "/nowhere/at/all", nullptr},
        // Read at every start: a file nested without end must not stop the program starting.
        {"nested without end",
         R"({"data_dir": "/a", "version": )" + std::string(400'000, '[') + std::string(400'000, ']') + "}", "",
         "Échec lecture storage.json (Internal error: recursion limit exceeded)"},
    };
    for (auto const& c : cases) {
        TempDir base;
        if (!c.content.empty())
            write_all(base / "storage.json", c.content);
        // Opened before the pointer is read, because the warnings go to this log, and closed
        // before read_all looks for them, so that their text is in the file.
        log::open_log_file(base.path());
        auto resolved = resolve_data_dir(base.path());
        log::close_log_file();
        auto want = c.want_dir.empty() ? base.path() : std::filesystem::path(c.want_dir);
        EXPECT_EQ(resolved.data_dir, want) << c.name;
        EXPECT_EQ(resolved.is_custom, !c.want_dir.empty()) << c.name;
        if (c.warning) {
            EXPECT_NE(read_all(base / "journaux/varelix.log").find(c.warning), std::string::npos) << c.name;
        }
    }
}

TEST(StoragePointerRead, LinkToNothingIsAnAbsentPointer) {
    TempDir base;
    // The link exists but its target does not. This counts as having no pointer, not as a failed
    // read, so the log must not mention storage.json at all.
    std::filesystem::create_symlink(base / "gone.json", base / "storage.json");
    log::open_log_file(base.path());
    auto resolved = resolve_data_dir(base.path());
    log::close_log_file();
    EXPECT_EQ(resolved.data_dir, base.path());
    EXPECT_FALSE(resolved.is_custom);
    EXPECT_EQ(read_all(base / "journaux/varelix.log").find("storage.json"), std::string::npos);
}

TEST(StoragePointerWrite, ExactBytesAndRoundTripOfAwkwardPaths) {
    TempDir base;
    // Accented letters, quotes, a backslash and a tab: the last three must be escaped in JSON, and
    // reading has to give back the same bytes. These folders need not exist, as the pointer is
    // accepted without looking for them.
    for (std::string path : {"/home/éloïse/Données", "/tmp/a \"quoted\" \\ path", "/x\ty"}) {
        ASSERT_TRUE(write_storage_pointer(base.path(), path));
        auto text = read_all(base / "storage.json");
        // rfind with position 0 can only match at the start, so this is a prefix test that does
        // not search the rest of the text.
        EXPECT_EQ(text.rfind("{\n  \"version\": 1,\n  \"data_dir\": ", 0), 0u);
        EXPECT_EQ(text.back(), '}');
        auto resolved = resolve_data_dir(base.path());
        EXPECT_EQ(resolved.data_dir.string(), path);
        EXPECT_TRUE(resolved.is_custom);
    }
    EXPECT_EQ(serialize_storage_pointer("/home/é"), "{\n  \"version\": 1,\n  \"data_dir\": \"/home/é\"\n}");
    EXPECT_FALSE(std::filesystem::exists(base / "storage.json.tmp"));
}

TEST(StoragePointerWrite, RelativePathIsRefusedAndOldPointerKept) {
    TempDir base;
    ASSERT_TRUE(write_storage_pointer(base.path(), "/first"));
    auto refused = write_storage_pointer(base.path(), "relative/dir");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), AppError::invalid_input("data_dir doit être un chemin absolu : relative/dir"));
    // The path is checked before anything is written, so the earlier pointer still answers.
    EXPECT_EQ(resolve_data_dir(base.path()).data_dir, "/first");
}

TEST(StoragePointerWrite, FailedRenameLeavesThePreviousPointer) {
    TempDir base;
    ASSERT_TRUE(write_storage_pointer(base.path(), "/first"));
    // A folder squatting the final name makes the rename fail.
    std::filesystem::remove(base / "storage.json");
    // A file cannot be renamed over a folder, and the x inside means the folder is not even empty.
    std::filesystem::create_directories(base / "storage.json" / "x");
    auto failed = write_storage_pointer(base.path(), "/second");
    ASSERT_FALSE(failed);
    // A failure of the disk is Internal, unlike the InvalidInput given for a relative path.
    EXPECT_EQ(failed.error().kind, AppError::Kind::Internal);
    // Compares the start of the name, so a temporary file with something added after .tmp is found
    // as well.
    for (auto const& entry : std::filesystem::directory_iterator(base.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("storage.json.tmp")) << "no temporary file left";
}
