// Storage information, diagnostics and the two pointer commands, through the dispatcher.
#include "storage_fixture.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

TEST(StorageInfo, DefaultFolderIsReportedWithoutLookingAtTheDisk) {
    StorageFixture f;
    std::filesystem::remove_all(f.base()); // even gone, the default folder is "available"
    auto info = f.ok("cmd_storage_get_info");
    auto base = f.base().string();
    // Compared as text, so the order of the members is part of what is checked. The base path is
    // pasted in unescaped, which holds as long as it has no quote or backslash.
    EXPECT_EQ(info.dump(), R"({"currentDataDir":")" + base + R"(","defaultDataDir":")" + base +
                               R"(","isCustom":false,"configFilePath":")" + base +
                               R"(/storage.json","hasResidualsAtDefault":false,"dataDirAvailable":true})");
}

// The custom folder outlives the loop while each case gets a new fixture with its own base folder.
// So every case creates or removes custom/data itself and does not rely on what the previous one
// left.
TEST(StorageInfo, CustomFolderResiduesAndAvailability) {
    TempDir custom;
    struct Case {
        char const* name;
        bool auth_at_default;
        bool custom_present;
        bool want_residues;
        bool want_available;
    } const cases[] = {
        {"nothing left, folder there", false, true, false, true},
        {"only auth left at default", true, true, true, true},
        {"custom volume unplugged", false, false, false, false},
    };
    for (auto const& c : cases) {
        StorageFixture f(custom.path() / "data", true);
        // The auth folder alone is enough to count as a residue, without any database beside it.
        if (c.auth_at_default)
            std::filesystem::create_directory(f.base() / "auth");
        if (c.custom_present)
            std::filesystem::create_directories(custom.path() / "data");
        else
            std::filesystem::remove_all(custom.path() / "data");
        // An absent custom folder is not an error: the command still succeeds and reports it
        // through dataDirAvailable.
        auto info = f.ok("cmd_storage_get_info");
        EXPECT_EQ(info["isCustom"], true) << c.name;
        EXPECT_EQ(info["currentDataDir"], (custom.path() / "data").string()) << c.name;
        EXPECT_EQ(info["hasResidualsAtDefault"], c.want_residues) << c.name;
        EXPECT_EQ(info["dataDirAvailable"], c.want_available) << c.name;
    }
}

TEST(StorageDiagnostics, SizesOfTheDatabaseFilesAndTheKeyFolder) {
    StorageFixture f;
    // 1000 bytes here and 24 in the journal add up to the expected total of 1024. No -shm file is
    // made, and a missing file counts as 0 bytes.
    write_all(f.base() / "varelix.db", std::string(1000, 'x'));
    write_all(f.base() / "varelix.db-wal", std::string(24, 'w'));
    std::filesystem::create_directory(f.base() / "auth");
    auto diagnostics = f.ok("cmd_storage_get_diagnostics");
    // The expected text is parsed into an ordered object and dumped again, which keeps its member
    // order, so the order of the answer is checked along with the values.
    EXPECT_EQ(diagnostics.dump(), nlohmann::ordered_json::parse(R"({"dataDir":")" + f.base().string() +
                                                                R"(","dbSizeBytes":1000,"dbWalSizeBytes":24,)"
                                                                R"("dbShmSizeBytes":0,"dbTotalBytes":1024,)"
                                                                R"("authDirExists":true})")
                                      .dump());

    // With the whole folder missing the command still succeeds, with a total of zero and no key
    // folder.
    StorageFixture absent("/nonexistent/volume/data", true);
    auto missing = absent.ok("cmd_storage_get_diagnostics");
    EXPECT_EQ(missing["dataDir"], "/nonexistent/volume/data");
    EXPECT_EQ(missing["dbTotalBytes"], 0);
    EXPECT_EQ(missing["authDirExists"], false);
}

TEST(StorageSetPointer, RefusalsWriteNothingAndKeepTheProgramRunning) {
    StorageFixture f;
    write_all(f.base() / "a_file", "x");
    // The system would read this one only up to the NUL, as the existing base folder.
    std::string const with_nul = f.base().string() + std::string(1, '\0') + "x";
    struct Case {
        std::string path;
        std::string want;
    } const cases[] = {
        {with_nul, json{{"kind", "InvalidInput"},
                        {"message", "Le dossier " + with_nul +
                                        " n'existe pas (ou n'est pas un dossier). Branchez le volume ou vérifiez le "
                                        "chemin."}}
                       .dump()},
        {"relative/dir", R"({"kind":"InvalidInput","message":"Le chemin doit être absolu"})"},
        {"", R"({"kind":"InvalidInput","message":"Le chemin doit être absolu"})"},
        {(f.base() / "a_file").string(),
         R"({"kind":"InvalidInput","message":"Le dossier )" + (f.base() / "a_file").string() +
             R"( n'existe pas (ou n'est pas un dossier). Branchez le volume ou vérifiez le chemin."})"},
        {"/nonexistent/volume/", R"({"kind":"InvalidInput","message":"Le dossier /nonexistent/volume/ n'existe pas )"
                                 R"((ou n'est pas un dossier). Branchez le volume ou vérifiez le chemin."})"},
    };
    for (auto const& c : cases) {
        // The three checks belong together: the exact error, no pointer written and no exit
        // requested, since a refused path must leave the program as it was.
        EXPECT_EQ(f.error_text("cmd_storage_set_pointer", {{"newPath", c.path}}), c.want) << c.path;
        EXPECT_FALSE(std::filesystem::exists(f.base() / "storage.json")) << c.path;
        EXPECT_FALSE(f.exit_code()) << c.path;
    }
}

TEST(StorageSetPointer, WritesThePathAsSentAndEndsTheProgram) {
    TempDir elsewhere;
    std::filesystem::create_directory(elsewhere / "real");
    std::filesystem::create_directory_symlink(elsewhere / "real", elsewhere / "link");
    StorageFixture f;
    auto sent = (elsewhere / "link").string() + "/"; // a link, with a trailing slash: kept as is
    EXPECT_EQ(f.ok("cmd_storage_set_pointer", {{"newPath", sent}}), nullptr);
    // The bytes must match those made from the path as sent: resolving the link would have stored
    // elsewhere/real instead.
    EXPECT_EQ(read_all(f.base() / "storage.json"), serialize_storage_pointer(sent));
    // The exit is only recorded by the fixture, so the test goes on. A code of 0 marks it as a
    // normal end.
    EXPECT_EQ(f.exit_code(), 0);
    EXPECT_EQ(f.storage().data_dir, f.base()) << "the running program keeps its folder";
}

TEST(StorageResetPointer, OnlyWithACustomFolder) {
    // On the default folder there is nothing to undo, so the command refuses and asks for no exit.
    StorageFixture on_default;
    EXPECT_EQ(on_default.error_text("cmd_storage_reset_pointer_to_default"),
              R"({"kind":"InvalidInput","message":"Déjà sur le dossier par défaut — rien à réinitialiser"})");
    EXPECT_FALSE(on_default.exit_code());

    TempDir custom;
    // The second round has a custom folder in the running state but no storage.json. The reset
    // must succeed there too: the state decides whether it is allowed, and a missing file is no
    // failure.
    for (bool pointer_present : {true, false}) {
        StorageFixture f(custom.path(), true);
        if (pointer_present) {
            ASSERT_TRUE(write_storage_pointer(f.base(), custom.path().string()));
        }
        // Stands for the user's data in the custom folder: the reset removes the pointer in the
        // base folder and must not touch what the pointer led to.
        write_all(custom / "kept", "data stays");
        EXPECT_EQ(f.ok("cmd_storage_reset_pointer_to_default"), nullptr);
        EXPECT_FALSE(std::filesystem::exists(f.base() / "storage.json"));
        EXPECT_EQ(read_all(custom / "kept"), "data stays");
        EXPECT_EQ(f.exit_code(), 0);
    }
}
