// The data-folder move, with a real account: refusals that touch nothing, a move whose copy
// opens with the same password and rows, and rollbacks that leave the original in place.
#include "storage_fixture.h"

#include "auth/session_end.h"
#include "storage/relocation.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;

namespace {

// The text is pasted in without escaping, so it must hold no quote or backslash. The result is
// compared with the reply dumped as compact JSON, so key order and spacing count too.
std::string invalid_input(std::string const& text) {
    return R"({"kind":"InvalidInput","message":")" + text + R"("})";
}

// A row written just before the move: it sits in the write-ahead log of the open pool.
void write_marker(StorageFixture& f, std::string const& value) {
    // This needs an open session. A failed ASSERT leaves just this helper, and the calling test
    // carries on, so a missing row shows up later in read_marker.
    auto conn = f.holder().tenant_conn();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("INSERT INTO app_settings (key, value_json, updated_at) VALUES ('move_marker', :v, 1)",
                              {{":v", value}}));
}

// Failures come back as text instead of stopping the test, so a failed comparison prints the
// reason. The stored JSON is returned raw, which is why the expected values carry their own
// quotes.
std::string read_marker(StorageFixture& f) {
    auto conn = f.holder().tenant_conn();
    if (!conn)
        return "no session";
    auto row = conn->query_one("SELECT value_json FROM app_settings WHERE key = 'move_marker'");
    return row ? *row->get<std::string>(0) : row.error().message;
}

bool holds_any_entry(std::filesystem::path const& folder) {
    // symlink_status looks at the name itself, so a dangling link left behind still counts as an
    // entry.
    for (auto name : {"varelix.db", "varelix.db-wal", "varelix.db-shm", "auth"})
        if (std::filesystem::exists(std::filesystem::symlink_status(folder / name)))
            return true;
    return false;
}

} // namespace

TEST(StorageRelocate, PathRefusalsAnswerTheirTextAndTouchNeitherFolder) {
    TempDir outer;
    auto current = outer.path() / "data";
    std::filesystem::create_directories(current / "auth");
    write_all(current / "varelix.db", "database");
    write_all(current / "auth" / "key_envelopes.json", "keys");
    // The link gives the current folder a second spelling, so the third case can be refused only
    // if links are resolved before the paths are compared.
    std::filesystem::create_directory_symlink(current, outer.path() / "link");
    struct Case {
        std::string path;
        std::string want;
    } const cases[] = {
        {"relative/target", invalid_input("Le nouveau chemin doit être absolu")},
        {current.string() + "/", invalid_input("Le nouveau chemin est identique au chemin actuel")},
        {(outer.path() / "link").string(), invalid_input("Le nouveau chemin est identique au chemin actuel")},
        {(current / "sub" / "deeper").string(),
         invalid_input("Le nouveau chemin ne peut pas être à l'intérieur du chemin actuel")},
        {outer.path().string(), invalid_input("Le chemin actuel ne peut pas être à l'intérieur du nouveau chemin")},
    };
    // Each path gets a fresh fixture whose data folder is `current`. No account is needed, because
    // these refusals come from the paths alone and the files can hold plain text.
    for (auto const& c : cases) {
        StorageFixture f(current, true);
        // The snapshot covers the current folder and the targets under `outer`. The pointer would
        // be written in the fixture's own base folder, outside this tree, so it is checked
        // separately.
        auto before = snapshot(outer.path());
        EXPECT_EQ(f.error_text("cmd_storage_relocate", {{"newPath", c.path}}), c.want) << c.path;
        EXPECT_EQ(snapshot(outer.path()), before) << c.path;
        EXPECT_FALSE(std::filesystem::exists(f.base() / "storage.json")) << c.path;
        // exit_code() is an optional, so this asserts that no exit was requested at all. An exit
        // with code 0 would hold a value and fail here.
        EXPECT_FALSE(f.exit_code()) << c.path;
    }
}

// mkdir reads a path only up to a NUL byte: the move must not land in the folder before it.
TEST(StorageRelocate, APathWithANulByteIsNotCreated) {
    TempDir elsewhere;
    StorageFixture f;
    f.create_account("pw");
    write_marker(f, "\"stays\"");
    // The NUL is added as a one-character string because a C string literal would be cut there.
    // The path is "new", NUL, "x"; a C call reading it would stop at "new".
    auto sent = (elsewhere.path() / "new").string() + std::string(1, '\0') + "x";

    EXPECT_EQ(f.error_text("cmd_storage_relocate", {{"newPath", sent}}),
              invalid_input("Impossible de créer le dossier cible : Invalid argument"));
    // An empty map means that neither "new" nor anything else appeared beside it.
    EXPECT_EQ(snapshot(elsewhere.path()), (std::map<std::string, std::string>{}));
    EXPECT_FALSE(std::filesystem::exists(f.base() / "storage.json"));
    EXPECT_FALSE(f.exit_code());
    // read_marker needs an open session, so the login comes first. It also shows that the original
    // database and keys still work after the refusal.
    f.login("pw");
    EXPECT_EQ(read_marker(f), "\"stays\"");
}

TEST(StorageRelocate, MovesALiveDatabaseThatOpensWithTheSamePasswordAndRows) {
    TempDir elsewhere;
    StorageFixture f;
    auto profile = f.create_account("pw")["profile"];
    write_marker(f, "\"before the move\"");
    auto target = (elsewhere.path() / "new" / "nested").string(); // parents created

    EXPECT_EQ(f.ok("cmd_storage_relocate", {{"newPath", target}}), nullptr);
    // A successful move asks the application to exit with code 0. The comparison also fails when
    // no exit was requested, because an empty optional does not equal 0.
    EXPECT_EQ(f.exit_code(), 0);
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false) << "the session ended with the move";
    EXPECT_EQ(read_all(f.base() / "storage.json"), serialize_storage_pointer(target));
    // The default folder was the source here, so after the move none of the four data names may
    // remain in it, not even the write-ahead log.
    EXPECT_FALSE(holds_any_entry(f.base()));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(target) / "auth" / "argon2_params.json"));
    for (auto const& entry : std::filesystem::directory_iterator(target))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".varelix_write_test")) << "the probe is gone";

    // This plays the next start: the folder is now read from storage.json instead of being handed
    // to the fixture. The ASSERT stops the test if the pointer leads elsewhere, since the login
    // below would then say nothing about the copy.
    f.reopen();
    ASSERT_EQ(f.data_dir(), std::filesystem::path(target));
    EXPECT_EQ(f.ok("cmd_storage_get_info")["isCustom"], true);
    EXPECT_EQ(f.login("pw"), profile);
    // The row was written through the open pool just before the move, so finding it shows that
    // pending log content was carried over as well.
    EXPECT_EQ(read_marker(f), "\"before the move\"");
}

TEST(StorageRelocate, ATargetHoldingAnotherInstallationsFilesIsRefused) {
    // One name is planted per round, so each must be enough on its own to cause the refusal. A log
    // file without its database counts too, and "auth" is refused even as an empty folder.
    for (auto foreign : {"varelix.db", "varelix.db-wal", "varelix.db-shm", "auth"}) {
        TempDir elsewhere;
        StorageFixture f;
        f.create_account("pw");
        write_marker(f, "\"mine\"");
        if (std::string(foreign) == "auth")
            std::filesystem::create_directory(elsewhere / "auth");
        else
            write_all(elsewhere / foreign, "another installation");
        auto target_before = snapshot(elsewhere.path());

        EXPECT_EQ(f.error_text("cmd_storage_relocate", {{"newPath", elsewhere.path().string()}}),
                  invalid_input("Le dossier cible contient déjà une base VARELIX. Choisissez un dossier vide."))
            << foreign;
        EXPECT_EQ(snapshot(elsewhere.path()), target_before) << foreign;
        EXPECT_FALSE(std::filesystem::exists(f.base() / "storage.json")) << foreign;
        EXPECT_FALSE(f.exit_code()) << foreign;
        // The session is already closed when this refusal is answered, although nothing was moved.
        // The user has to log in again, as the next step does, and finds the original data.
        EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false) << foreign;
        f.login("pw");
        EXPECT_EQ(read_marker(f), "\"mine\"") << foreign;
    }
}

TEST(StorageRelocate, TheWriteTestNeverFollowsALinkAtItsName) {
    TempDir elsewhere, outside;
    StorageFixture f;
    f.create_account("pw");
    write_all(outside / "notes.txt", "the user's own file");
    // The link sits at the name used for the write test and points to a file outside the target.
    // Opening that name for writing in the ordinary way would follow the link and overwrite
    // notes.txt.
    std::filesystem::create_symlink(outside / "notes.txt", elsewhere / ".varelix_write_test");

    EXPECT_EQ(f.ok("cmd_storage_relocate", {{"newPath", elsewhere.path().string()}}), nullptr);
    EXPECT_EQ(read_all(outside / "notes.txt"), "the user's own file");
    // The link itself must survive: the move neither replaces it nor deletes it when tidying up
    // its own probe, and it is no reason to refuse the folder.
    EXPECT_TRUE(std::filesystem::is_symlink(elsewhere / ".varelix_write_test"));
}

// The command's own copy cannot be made to fail from outside, so the move is run as the
// command runs it (session ended through the logout routine first) with a copy that
// breaks part-way through the key folder.
TEST(StorageRelocate, ACopyFailureRollsBackCompletely) {
    TempDir elsewhere;
    StorageFixture f;
    f.create_account("pw");
    write_marker(f, "\"kept\"");
    auto target = elsewhere.path() / "target";
    // The live database is taken while the session is still open, and the session is ended
    // afterwards. The result is later moved into relocate_data_folder, so `live` must not be used
    // after that call.
    auto live = take_live_database(f.auth());
    ASSERT_TRUE(live);
    ASSERT_TRUE(end_session(f.auth(), f.holder()));

    // Files go through the real copy_entry, and the failure is raised for a folder entry, which
    // here is "auth".
    CopyEntry breaking = [](std::filesystem::path const& source, std::filesystem::path const& destination,
                            bool is_folder) -> std::expected<void, std::string> {
        if (!is_folder)
            return copy_entry(source, destination, is_folder);
        // The folder and a half-written file are created before the error is returned, so the
        // rollback has real debris to remove and not just an error to pass on.
        std::filesystem::create_directories(destination);
        write_all(destination / "key_envelopes.json", "half"); // a partial copy reached the target
        return std::unexpected("injected: disk full");
    };
    auto moved = relocate_data_folder(f.data_dir(), target.string(), f.base(), std::move(*live), breaking);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().to_json().dump(),
              R"({"kind":"Internal","message":"Échec lors de la copie de auth : injected: disk full"})");
    // snapshot returns an empty map both for a missing folder and for an empty one, so the
    // rollback may remove the target or leave it empty.
    EXPECT_EQ(snapshot(target), (std::map<std::string, std::string>{})) << "nothing of ours left in the target";
    EXPECT_FALSE(std::filesystem::exists(f.base() / "storage.json"));

    // With no storage.json written, the next start resolves to the base folder, where the original
    // account and row must still be usable.
    f.reopen();
    ASSERT_EQ(f.data_dir(), f.base());
    f.login("pw");
    EXPECT_EQ(read_marker(f), "\"kept\"");
}

TEST(StorageRelocate, ACopyThatDoesNotOpenWithTheKeyIsRolledBack) {
    TempDir elsewhere;
    StorageFixture f;
    f.create_account("pw");
    auto target = elsewhere.path() / "target";
    auto live = take_live_database(f.auth());
    ASSERT_TRUE(live);
    ASSERT_TRUE(end_session(f.auth(), f.holder()));

    CopyEntry garbling = [](std::filesystem::path const& source, std::filesystem::path const& destination,
                            bool is_folder) -> std::expected<void, std::string> {
        auto copied = copy_entry(source, destination, is_folder);
        // The copy reports success and the database is then overwritten with 8192 zero bytes. No
        // copy step fails, so the damage can be caught only by opening the copied database before
        // the move is committed.
        if (copied && destination.filename() == "varelix.db")
            write_all(destination, std::string(8192, '\0'));
        return copied;
    };
    auto moved = relocate_data_folder(f.data_dir(), target.string(), f.base(), std::move(*live), garbling);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().kind, AppError::Kind::Internal);
    // Only the fixed start of the message is compared, because the rest carries the underlying
    // reason for the failure.
    EXPECT_TRUE(moved.error().message.starts_with("La copie de la base ne s'ouvre pas ou est endommagée : "))
        << moved.error().message;
    EXPECT_EQ(snapshot(target), (std::map<std::string, std::string>{}));
    EXPECT_FALSE(std::filesystem::exists(f.base() / "storage.json"));
    // There is no reopen() here: the same fixture still points at the original folder, and a login
    // must work straight after the rollback.
    f.login("pw");
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), true);
}

TEST(StorageRelocate, WaitsForCommandsStillHoldingThePool) {
    TempDir elsewhere;
    StorageFixture f;
    f.create_account("pw");
    // This copy stays alive until the end of the test, so the pool is still in use when the
    // session has ended and close_pool is asked to close it.
    auto context = f.holder().tenant_context_current(); // a command that copied the context
    ASSERT_TRUE(context);
    auto live = take_live_database(f.auth());
    ASSERT_TRUE(live);
    ASSERT_TRUE(end_session(f.auth(), f.holder()));
    // close_pool is given 200 milliseconds for the other holders to let go. The context above does
    // not, so the wait runs out and the answer is an error instead of a pool closed under a
    // running command.
    auto closed = close_pool(std::move(live->pool), std::chrono::milliseconds(200));
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().message, "La base est encore utilisée : déplacement annulé, réessayez");
}
