// The pages' file-system scope through the fs service: the program's own folders stay
// closed whatever was granted (including a custom data folder and the log folder), granted
// files open, links cannot smuggle a closed file in, and grants survive a restart.
#include "plugin_fixture.h"

#include "plugins/fs_scope.h"
#include "support/non_regular_files.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
namespace fs = std::filesystem;

namespace {

std::string text_of(InvokeOutcome const& outcome) {
    return outcome.value.is_string() ? outcome.value.get<std::string>() : outcome.value.dump();
}

constexpr std::string_view REFUSED = "accès refusé : chemin hors de la portée des fichiers : ";

// A folder of documents holding `name` ("avant", granted to the pages) and "autre.txt" ("non", not granted).
fs::path documents_granting(PluginFixture& f, std::string const& name) {
    auto documents = f.root.path() / "documents";
    fs::create_directories(documents);
    write_all(documents / name, "avant");
    write_all(documents / "autre.txt", "non");
    EXPECT_TRUE(plugins::ensure_fs_scope(f.app));
    EXPECT_TRUE(f.shell.file_scope().allow_file(fs::canonical(documents / name)));
    return documents;
}

} // namespace

TEST(FsScope, DataFolderStaysClosedEvenAfterAGrant) {
    PluginFixture f;
    auto database = f.app_data / "varelix.db";
    write_all(database, "secret");
    auto scope = plugins::ensure_fs_scope(f.app);
    ASSERT_TRUE(scope);

    // Granting it directly is refused; a grant that slipped in through the shell's scope
    // (or an old grants file) is still refused when used.
    EXPECT_EQ(scope->grant_file(database).error().code, plugins::PluginError::OutsideScope);
    ASSERT_TRUE(f.shell.file_scope().allow_file(database));
    auto read = f.call("plugin:fs|read_text_file", {{"path", database.string()}});
    ASSERT_EQ(read.kind, InvokeOutcome::Kind::Error);
    EXPECT_EQ(text_of(read), std::string(REFUSED) + database.string());
}

TEST(FsScope, GrantedFileOpensAndOthersDoNot) {
    PluginFixture f;
    auto documents = f.root.path() / "documents";
    fs::create_directories(documents);
    write_all(documents / "lettre.txt", "Bonjour");
    write_all(documents / "autre.txt", "non");

    // Granted through the shell's own scope, as cmd_fs_grant does: the fs service follows.
    auto scope = plugins::ensure_fs_scope(f.app);
    ASSERT_TRUE(f.shell.file_scope().allow_file(fs::canonical(documents / "lettre.txt")));

    auto read = f.call("plugin:fs|read_text_file", {{"path", (documents / "lettre.txt").string()}});
    ASSERT_EQ(read.kind, InvokeOutcome::Kind::Ok) << text_of(read);
    EXPECT_EQ(read.value, "Bonjour");

    auto bytes = f.call("plugin:fs|read_file", {{"path", (documents / "sub" / ".." / "lettre.txt").string()}});
    // "sub" does not exist: the lexical form resolves to the granted file all the same.
    ASSERT_EQ(bytes.kind, InvokeOutcome::Kind::Ok) << text_of(bytes);
    EXPECT_EQ(bytes.value.size(), 7u);
    auto encoded = f.call("plugin:fs|read_file", {{"path", (documents / "lettre.txt").string()}, {"encoding", "base64"}});
    ASSERT_EQ(encoded.kind, InvokeOutcome::Kind::Ok) << text_of(encoded);
    EXPECT_EQ(encoded.value, "Qm9uam91cg==");
    EXPECT_EQ(f.call("plugin:fs|read_file", {{"path", (documents / "lettre.txt").string()}, {"encoding", "utf-16"}}).kind,
              InvokeOutcome::Kind::Error);

    auto written = f.call("plugin:fs|write_text_file", {{"path", (documents / "lettre.txt").string()}, {"data", "Adieu"}});
    ASSERT_EQ(written.kind, InvokeOutcome::Kind::Ok) << text_of(written);
    EXPECT_EQ(read_all(documents / "lettre.txt"), "Adieu");
    auto written_bytes =
        f.call("plugin:fs|write_file", {{"path", (documents / "lettre.txt").string()}, {"data", {104, 105}}});
    ASSERT_EQ(written_bytes.kind, InvokeOutcome::Kind::Ok) << text_of(written_bytes);
    EXPECT_EQ(read_all(documents / "lettre.txt"), "hi");

    struct Refusal {
        std::string name;
        nlohmann::json args;
        std::string text;
    };
    auto other = (documents / "autre.txt").string();
    for (auto const& r : std::vector<Refusal>{
             {"plugin:fs|read_text_file", {{"path", other}}, std::string(REFUSED) + other},
             {"plugin:fs|write_text_file", {{"path", other}, {"data", "x"}}, std::string(REFUSED) + other},
             {"plugin:fs|exists", {{"path", other}}, std::string(REFUSED) + other},
             {"plugin:fs|read_dir", {{"path", documents.string()}}, std::string(REFUSED) + documents.string()},
             {"plugin:fs|mkdir", {{"path", (documents / "neuf").string()}},
              std::string(REFUSED) + (documents / "neuf").string()},
             {"plugin:fs|read_text_file", {{"path", "lettre.txt"}}, "chemin non absolu : lettre.txt"},
             {"plugin:fs|read_text_file", nlohmann::json::object(),
              "invalid args `path` for command `plugin:fs|read_text_file`: command plugin:fs|read_text_file "
              "missing required key path"},
         }) {
        auto refused = f.call(r.name, r.args);
        EXPECT_EQ(refused.kind, InvokeOutcome::Kind::Error) << r.name;
        EXPECT_EQ(text_of(refused), r.text) << r.name;
    }
    EXPECT_EQ(read_all(documents / "autre.txt"), "non");
    EXPECT_FALSE(fs::exists(documents / "neuf"));
}

TEST(FsScope, BytesWrittenFromBase64TextOnlyWhenWhole) {
    PluginFixture f;
    auto documents = documents_granting(f, "classeur.xlsx");
    auto granted = (documents / "classeur.xlsx").string();

    // Every byte value, the NUL and the high ones included, comes through the text.
    auto written = f.call("plugin:fs|write_file", {{"path", granted}, {"base64", "UEsDBAAA/4A="}});
    ASSERT_EQ(written.kind, InvokeOutcome::Kind::Ok) << text_of(written);
    EXPECT_EQ(read_all(documents / "classeur.xlsx"), std::string("PK\x03\x04\x00\x00\xff\x80", 8));

    auto other = (documents / "autre.txt").string();
    for (auto const& args : std::vector<nlohmann::json>{
             {{"path", granted}, {"base64", "UEsDBA=!"}},
             {{"path", granted}, {"base64", "UEsDB"}},
             {{"path", granted}, {"base64", 12}},
             {{"path", granted}, {"base64", "aGk="}, {"data", {104, 105}}},
             {{"path", other}, {"base64", "aGk="}},
         }) {
        auto refused = f.call("plugin:fs|write_file", args);
        EXPECT_EQ(refused.kind, InvokeOutcome::Kind::Error) << args.dump();
    }
    EXPECT_EQ(text_of(f.call("plugin:fs|write_file", {{"path", other}, {"base64", "aGk="}})), std::string(REFUSED) + other);
    EXPECT_EQ(read_all(documents / "classeur.xlsx"), std::string("PK\x03\x04\x00\x00\xff\x80", 8));
    EXPECT_EQ(read_all(documents / "autre.txt"), "non");
}

TEST(FsScope, BytesWrittenInPiecesReachTheFileWholeAtTheLastPiece) {
    PluginFixture f;
    auto documents = documents_granting(f, "classeur.ods");
    auto granted = (documents / "classeur.ods").string();
    auto piece = [&](std::string const& base64, nlohmann::json offset, bool more, std::string const& write = {}) {
        nlohmann::json args{{"path", granted}, {"base64", base64}, {"offset", offset}};
        if (more)
            args["more"] = true;
        if (!write.empty())
            args["write"] = write;
        return f.call("plugin:fs|write_file", args);
    };
    auto started = [&](std::string const& base64) {
        auto first = piece(base64, 0, true);
        EXPECT_EQ(first.kind, InvokeOutcome::Kind::Ok) << text_of(first);
        EXPECT_TRUE(first.value.contains("write")) << first.value.dump();
        return first.value.value("write", std::string());
    };

    // "aaa", then "bbb" starting the file again: the first write is over, and its next piece
    // cannot land in the second's bytes. Nothing is written before the last piece.
    auto first = started("YWFh");
    auto second = started("YmJi");
    EXPECT_NE(first, second);
    EXPECT_EQ(piece("YWFh", 3, true, first).kind, InvokeOutcome::Kind::Error);
    auto held = piece("YWFh", 3, true, second);
    ASSERT_EQ(held.kind, InvokeOutcome::Kind::Ok) << text_of(held);
    EXPECT_EQ(read_all(documents / "classeur.ods"), "avant");
    auto last = piece("Y2M=", 6, false, second);
    ASSERT_EQ(last.kind, InvokeOutcome::Kind::Ok) << text_of(last);
    EXPECT_EQ(read_all(documents / "classeur.ods"), "bbbaaacc");
    // A finished write takes no more pieces.
    EXPECT_EQ(piece("Y2M=", 8, false, second).kind, InvokeOutcome::Kind::Error);

    // A piece that does not follow drops what was held: the next one cannot finish the file.
    auto dropped = started("YWFh");
    EXPECT_EQ(piece("YmJi", 5, true, dropped).kind, InvokeOutcome::Kind::Error);
    EXPECT_EQ(piece("Y2M=", 3, false, dropped).kind, InvokeOutcome::Kind::Error);
    // A later piece that names no write, an offset that is not a whole number, a piece out of scope.
    EXPECT_EQ(piece("Y2M=", 9, false).kind, InvokeOutcome::Kind::Error);
    EXPECT_EQ(piece("Y2M=", "0", false).kind, InvokeOutcome::Kind::Error);
    auto other = (documents / "autre.txt").string();
    auto outside = f.call("plugin:fs|write_file", {{"path", other}, {"base64", "aGk="}, {"offset", 0}, {"more", true}});
    EXPECT_EQ(text_of(outside), std::string(REFUSED) + other);
    // A write's pieces go to its own file only.
    auto elsewhere = started("YWFh");
    auto stray = f.call("plugin:fs|write_file",
                        {{"path", other}, {"base64", "aGk="}, {"offset", 3}, {"write", elsewhere}});
    EXPECT_EQ(stray.kind, InvokeOutcome::Kind::Error);
    EXPECT_EQ(read_all(documents / "classeur.ods"), "bbbaaacc");
    EXPECT_EQ(read_all(documents / "autre.txt"), "non");
}

TEST(FsScope, LinksAreJudgedByWhatTheyPointTo) {
    PluginFixture f;
    auto documents = f.root.path() / "documents";
    fs::create_directories(documents);
    write_all(f.app_data / "varelix.db", "secret");
    write_all(documents / "lettre.txt", "Bonjour");
    auto scope = plugins::ensure_fs_scope(f.app);
    ASSERT_TRUE(scope->grant_file(documents / "lettre.txt"));

    // A link inside an open place that points into the data folder stays closed…
    fs::create_symlink(f.app_data / "varelix.db", documents / "raccourci.db");
    auto through_link = f.call("plugin:fs|read_text_file", {{"path", (documents / "raccourci.db").string()}});
    EXPECT_EQ(text_of(through_link), std::string(REFUSED) + (documents / "raccourci.db").string());
    // …and a granted file swapped for a link to another file is no longer the granted file.
    fs::remove(documents / "lettre.txt");
    fs::create_symlink(f.app_data / "varelix.db", documents / "lettre.txt");
    auto swapped = f.call("plugin:fs|read_text_file", {{"path", (documents / "lettre.txt").string()}});
    EXPECT_EQ(swapped.kind, InvokeOutcome::Kind::Error);
    EXPECT_NE(text_of(swapped), "secret");
}

TEST(FsScope, AGrantedNameThatBecameAHardLinkToOurFilesOrHoldsNulStaysClosed) {
    PluginFixture f;
    auto documents = f.root.path() / "documents";
    fs::create_directories(documents);
    write_all(f.app_data / "varelix.db", "secret");
    write_all(documents / "lettre.txt", "Bonjour");
    auto scope = plugins::ensure_fs_scope(f.app);
    ASSERT_TRUE(scope->grant_file(documents / "lettre.txt"));
    // The same name, now another name of the database: no path test sees it, the inode does.
    fs::remove(documents / "lettre.txt");
    fs::create_hard_link(f.app_data / "varelix.db", documents / "lettre.txt");
    auto swapped = f.call("plugin:fs|read_text_file", {{"path", (documents / "lettre.txt").string()}});
    EXPECT_EQ(text_of(swapped), std::string(REFUSED) + (documents / "lettre.txt").string());
    EXPECT_EQ(scope->grant_file(documents / "lettre.txt").error().code, plugins::PluginError::OutsideScope);
    // A NUL would cut the name where the system reads it.
    auto cut = (documents / "lettre.txt").string() + std::string(1, '\0') + ".bak";
    auto refused = f.call("plugin:fs|read_text_file", {{"path", cut}});
    EXPECT_EQ(text_of(refused), "chemin invalide : caractère NUL");
}

TEST(FsScope, FoldersInUseAreClosedWhereverTheyAre) {
    TempDir elsewhere;
    auto base = elsewhere.path() / "VARELIX-donnees"; // portable base folder
    auto data = elsewhere.path() / "mes-donnees";     // custom data folder
    PluginFixture f(base, data);
    auto config = f.root.path() / "config";
    ScopedEnv config_home("XDG_CONFIG_HOME", config.c_str());
    for (auto const& file : {base / "storage.json", data / "varelix.db", base / "journaux" / "varelix.log",
                             f.app_data / "varelix.db", config / "app.varelix.desktop" / "reglages"}) {
        fs::create_directories(file.parent_path());
        write_all(file, "x");
    }
    auto scope = plugins::ensure_fs_scope(f.app);
    for (auto const& file : {base / "storage.json", data / "varelix.db", base / "journaux" / "varelix.log",
                             f.app_data / "varelix.db", config / "app.varelix.desktop" / "reglages"}) {
        auto granted = scope->grant_file(file);
        ASSERT_FALSE(granted) << file;
        EXPECT_EQ(granted.error().code, plugins::PluginError::OutsideScope) << file;
        EXPECT_FALSE(scope->check(file)) << file;
    }
}

TEST(FsScope, GrantsSurviveARestart) {
    TempDir base;
    TempDir documents;
    write_all(documents / "a.txt", "a");
    write_all(documents / "b.txt", "b");
    auto state_file = base.path() / std::string(plugins::FS_SCOPE_FILE);
    {
        plugins::FsScope scope(state_file, {base.path()});
        ASSERT_TRUE(scope.grant_file(documents / "a.txt"));
        ASSERT_TRUE(scope.grant_file(documents / "b.txt"));
    }
    plugins::FsScope restarted(state_file, {base.path()});
    EXPECT_EQ(restarted.granted_files(),
              (std::vector<fs::path>{fs::canonical(documents / "a.txt"), fs::canonical(documents / "b.txt")}));
    EXPECT_TRUE(restarted.check(documents / "a.txt"));
    EXPECT_FALSE(restarted.check(documents / "c.txt"));
    for (auto const& entry : fs::directory_iterator(base.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(std::string(plugins::FS_SCOPE_FILE) + ".tmp"));

    // A grants file that cannot be read costs the grants, not the start.
    write_all(state_file, "{pas du json");
    plugins::FsScope damaged(state_file, {base.path()});
    EXPECT_TRUE(damaged.granted_files().empty());
}

TEST(FsScope, TheSaveDialogsNewFileMayBeGrantedButNotInAClosedFolder) {
    TempDir base;
    TempDir documents;
    plugins::FsScope scope(base.path() / "fs_scope.json", {base.path()});
    EXPECT_TRUE(scope.grant_file(documents / "rapport.txt", plugins::FsScope::Existence::MayBeNew));
    EXPECT_TRUE(scope.check(documents / "rapport.txt"));
    EXPECT_FALSE(scope.grant_file(documents / "absent.txt")) << "an open-dialog grant needs the file";
    EXPECT_FALSE(scope.grant_file(base.path() / "x.txt", plugins::FsScope::Existence::MayBeNew));
    EXPECT_FALSE(scope.grant_file(documents / "nul-part" / "x.txt", plugins::FsScope::Existence::MayBeNew));
}

// The previews read what a page names: a FIFO would hold the worker until someone writes,
// a device would be read for ever. Every name was granted while it was an ordinary file;
// the device was never granted.
TEST(FsScope, OnlyOrdinaryFilesAreReadAndNoWorkerIsHeld) {
    PluginFixture f;
    auto scope = plugins::ensure_fs_scope(f.app);
    NonRegularFiles odd(".txt", [&](fs::path const& path) { ASSERT_TRUE(scope->grant_file(path)); });
    call_over_non_regular_paths(odd, [&](NonRegularPath const& c) {
        bool device = c.what.ends_with("device") || c.what.ends_with("zero");
        for (auto name : {"plugin:fs|read_file", "plugin:fs|read_text_file"}) {
            auto refused = f.call(name, {{"path", c.path.string()}});
            EXPECT_EQ(refused.kind, InvokeOutcome::Kind::Error) << c.what;
            if (device)
                EXPECT_EQ(text_of(refused), std::string(REFUSED) + c.path.string()) << c.what;
            else
                EXPECT_TRUE(text_of(refused).ends_with(" : ce n'est pas un fichier"))
                    << c.what << ": " << text_of(refused);
        }
    });
    auto documents = f.root.path() / "documents";
    fs::create_directories(documents);
    write_all(documents / "lettre.txt", "Bonjour");
    ASSERT_TRUE(scope->grant_file(documents / "lettre.txt"));
    EXPECT_EQ(f.call("plugin:fs|read_text_file", {{"path", (documents / "lettre.txt").string()}}).value, "Bonjour");
}
