// Trash and permanent delete through the dispatcher: real folders, a real freedesktop trash
// in a temporary home, and the index rows that follow.
#include "explorer_services.h"
#include "foldane/foldane_factory.h"
#include "foldane/trash_failure.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// The reply as compact JSON: "null" on success, else the error object.
std::string remove(SessionFixture& s, std::string_view command, std::string const& path) {
    // The dump makes both outcomes comparable as text. Expected errors are built with json, which
    // sorts its keys, so kind must stand before message in the reply as well.
    return s.call(command, {{"canonicalPath", path}}).value.dump();
}

} // namespace

// Checks disk and index apart, since a delete could get one right and the other wrong. The name ab
// starts with the text of a, so a row match on the bare prefix "a" without a separator would also
// take ab/keep.txt.
TEST(FoldaneDelete, PermanentDeleteRemovesTheTreeAndItsRowsOnly) {
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    tree.file("a/x/y.txt");
    tree.file("a/z.txt");
    tree.file("ab/keep.txt");
    // This folder is never scanned, so it is checked on disk and adds no row to the final folder
    // count.
    tree.file("outside/kept.txt");
    // A link inside the folder leads out of it: only the link goes.
    std::filesystem::create_directory_symlink(tree.path("outside"), tree.path("a/x/out"));
    // The nested folder needs its rows before the delete. Without them the later checks that y.txt
    // and z.txt have no row would pass for nothing.
    for (auto folder : {"", "a", "a/x", "ab"})
        scan(s, tree.path(folder));

    EXPECT_EQ(s.ok("cmd_foldane_delete_permanent", {{"canonicalPath", tree.path("a")}}), nullptr);
    EXPECT_FALSE(std::filesystem::exists(tree.path("a")));
    EXPECT_TRUE(std::filesystem::exists(tree.path("outside/kept.txt")));
    EXPECT_FALSE(file_row(s, tree.path("a/z.txt")));
    EXPECT_FALSE(file_row(s, tree.path("a/x/y.txt")));
    EXPECT_TRUE(file_row(s, tree.path("ab/keep.txt")));
    // Of the four folders scanned, a and a/x are gone and the tree and ab stay. With the row of
    // the tree's parent that makes three.
    EXPECT_EQ(count_rows(s, "foldane_folders"), 3); // the tree, its parent and ab
}

TEST(FoldaneDelete, LinkToAFolderIsRemovedAsTheLinkItself) {
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    tree.file("target/inside.txt");
    std::filesystem::create_directory_symlink(tree.path("target"), tree.path("link"));
    // Both commands meet the same starting state, because the link is made again at the end of
    // each turn.
    for (auto command : {"cmd_foldane_delete_permanent", "cmd_foldane_delete_to_trash"}) {
        EXPECT_EQ(s.ok(command, {{"canonicalPath", tree.path("link")}}), nullptr) << command;
        // is_symlink looks at the link itself. exists would follow it, and would also answer false
        // for a link left behind with its target gone.
        EXPECT_FALSE(std::filesystem::is_symlink(tree.path("link")));
        EXPECT_TRUE(std::filesystem::exists(tree.path("target/inside.txt")));
        std::filesystem::create_directory_symlink(tree.path("target"), tree.path("link"));
    }
}

// A folder is refused when it is protected itself and also when it merely holds a protected one,
// since deleting the parent would take the child along.
TEST(FoldaneDelete, ProtectedFoldersAndWhatHoldsThemAreRefused) {
    SessionFixture s;
    ExplorerServices services(s);
    // The home is found by climbing three levels from the trash's files folder, so this line
    // depends on where the helper places that folder.
    auto home = temporary_trash_files().parent_path().parent_path().parent_path();
    auto base = std::filesystem::canonical(services.base.path());
    // The root and base.parent_path() stand for the folders above, base / "data" for one below.
    for (auto const& folder : {std::filesystem::path("/"), home, base, base / "data", base.parent_path()}) {
        auto error = s.error("cmd_foldane_delete_permanent", {{"canonicalPath", folder.string()}});
        // The message repeats the path as it was sent, so the whole text can be compared.
        EXPECT_EQ(error.dump(),
                  json({{"kind", "PathNotAllowed"}, {"message", "protected folder: " + folder.string()}}).dump())
            << folder;
    }
    EXPECT_TRUE(std::filesystem::exists(base / "data"));
}

// The order of the checks matters here: session first, then the empty path, then whether the item
// exists.
TEST(FoldaneDelete, RefusalsBeforeTheDisk) {
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    for (auto command : {"cmd_foldane_delete_permanent", "cmd_foldane_delete_to_trash"}) {
        EXPECT_EQ(remove(s, command, ""), json({{"kind", "InvalidInput"}, {"message", "empty canonical_path"}}).dump());
        EXPECT_EQ(remove(s, command, tree.path("gone")),
                  json({{"kind", "PathNotFound"}, {"message", tree.path("gone")}}).dump());
    }
    // The trash has its own answer for the root. The permanent delete refuses the same path as a
    // protected folder, with the kind PathNotAllowed.
    EXPECT_EQ(remove(s, "cmd_foldane_delete_to_trash", "/"),
              json({{"kind", "TrashFailed"}, {"message", "Error during a `trash` operation: TargetedRoot"}}).dump());
    s.logout();
    // The empty path would give InvalidInput with a session open. SessionRequired therefore shows
    // that the session is checked before the argument.
    EXPECT_EQ(remove(s, "cmd_foldane_delete_to_trash", ""), json({{"kind", "SessionRequired"}}).dump());
}

TEST(FoldaneTrash, ItemGoesToTheUserTrashAndLeavesTheIndex) {
    auto trash = temporary_trash_files();
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    // Quotes, backslashes and a leading dash reach the trash as they are.
    std::string odd = "-\"odd\\name\".txt";
    tree.file("docs/" + odd, "content");
    tree.file("docs/sub/deep.txt");
    scan(s, tree.path("docs"));
    // The subfolder gets its own rows, so that the trashing of docs has something below it to
    // clear from the index.
    scan(s, tree.path("docs/sub"));

    // The single file goes first, while its folder stays. When docs follows, it holds just sub,
    // and the two land side by side in the trash.
    EXPECT_EQ(s.ok("cmd_foldane_delete_to_trash", {{"canonicalPath", tree.path("docs/" + odd)}}), nullptr);
    EXPECT_EQ(read_all(trash / odd), "content");
    EXPECT_FALSE(file_row(s, tree.path("docs/" + odd)));

    EXPECT_EQ(s.ok("cmd_foldane_delete_to_trash", {{"canonicalPath", tree.path("docs")}}), nullptr);
    EXPECT_TRUE(std::filesystem::exists(trash / "docs" / "sub" / "deep.txt"));
    EXPECT_EQ(count_rows(s, "foldane_folders"), 1); // the tree, registered as the parent of docs
    // The row of the odd file left with the first command, and that of deep.txt with its folder.
    EXPECT_EQ(count_rows(s, "foldane_files"), 0);
}

TEST(FoldaneTrash, FailureTexts) {
    using foldane::TrashFailure;
    // The message is the fixed prefix followed by the rendered variant. The real line break at the
    // end of the description comes out as a backslash and an n, so the text stays on one line.
    EXPECT_EQ((TrashFailure{TrashFailure::Variant::Os, 1, "The AppleScript exited with error. stderr: no\n"}.message()),
              "Error during a `trash` operation: Os { code: 1, description: \"The AppleScript exited with error. "
              "stderr: no\\n\" }");
    // The code 0 passed here does not appear, as this variant renders its path alone. Quote,
    // backslash and tab are each escaped.
    EXPECT_EQ((TrashFailure{TrashFailure::Variant::CanonicalizePath, 0, "a\"b\\c\t"}.render()),
              "CanonicalizePath { original: \"a\\\"b\\\\c\\t\" }");
}

TEST(FoldaneProtected, TheProgramsOwnFilesAndWhatHoldsThemAreNeverRemovedOrRenamed) {
    SessionFixture s;
    ExplorerServices services(s);
    namespace fs = std::filesystem;
    auto base = fs::canonical(services.base.path());
    // This is the session's data folder, not base / "data", so the protection has to follow the
    // storage state set below and not a fixed place under base.
    auto data = fs::canonical(s.data_dir());
    // The data folder in use is the session's own, so its database must still open at the end.
    *s.app().states.try_get<StorageState>() = StorageState{base, data, base, true};
    auto home = temporary_trash_files().parent_path().parent_path().parent_path();
    FolderTree tree;
    auto envelopes = data / "auth" / "key_envelopes.json";
    fs::create_directories(envelopes.parent_path());
    write_all(envelopes, "{\"keys\":\"wrapped\"}");
    write_all(base / "storage.json", "{}");
    fs::create_directories(base / "journaux");
    write_all(base / "journaux" / "varelix.log", "log");
    // Another name of a key file made elsewhere, and a link that leads into the data folder.
    fs::create_hard_link(envelopes, tree.path("envelopes.json"));
    fs::create_directory_symlink(data, tree.path("data-link"));

    // The last three entries reach protected items by other names: a hard link, a path through a
    // symbolic link and a path with "..". Comparing the text of paths would miss them, and
    // resolving the path would not uncover the hard link, which is a full name of the same file.
    std::vector<fs::path> const refused = {
        data / "auth", envelopes, s.db_path(), data, base / "storage.json", base / "journaux",
        base / "journaux" / "varelix.log", base, base.parent_path(), home, tree.path("envelopes.json"),
        fs::path(tree.path("data-link")) / "varelix.db", data / "auth" / ".." / "auth",
    };
    for (auto command : {"cmd_foldane_delete_permanent", "cmd_foldane_delete_to_trash", "cmd_foldane_rename"})
        for (auto const& path : refused) {
            // The new name goes to all three commands and makes no difference to the refusal of
            // the two deletes. If base lies directly in /tmp, base.parent_path() is /tmp, whose
            // parent is the root, so the rename gives its disk root answer there.
            auto error = s.error(command, {{"canonicalPath", path.string()}, {"newName", "renamed"}});
            // A rename refuses the items right under the root sooner, for what they are.
            auto expected = std::string(command) == "cmd_foldane_rename" && path.parent_path() == "/"
                                ? json({{"kind", "InvalidInput"}, {"message", "cannot rename a disk root"}})
                                : json({{"kind", "PathNotAllowed"}, {"message", "protected folder: " + path.string()}});
            EXPECT_EQ(error.dump(), expected.dump()) << command << " " << path;
        }
    EXPECT_EQ(read_all(envelopes), "{\"keys\":\"wrapped\"}");
    EXPECT_EQ(read_all(base / "journaux" / "varelix.log"), "log");
    EXPECT_TRUE(fs::is_directory(home));
    // The trash folder may not exist before something is put in it, so a missing folder counts as
    // empty.
    EXPECT_TRUE(!fs::exists(temporary_trash_files()) || fs::is_empty(temporary_trash_files()));
    // The database still answers, and the user's own files beside the link still go.
    EXPECT_EQ(count_rows(s, "foldane_files"), 0);
    // The link leads to the data folder but is not protected itself. Deleting it removes the link,
    // while the path through it to the database was refused above.
    EXPECT_EQ(s.ok("cmd_foldane_delete_permanent", {{"canonicalPath", tree.path("data-link")}}), nullptr);
    EXPECT_TRUE(fs::exists(s.db_path()));
    tree.file("mine.txt");
    EXPECT_EQ(s.ok("cmd_foldane_delete_permanent", {{"canonicalPath", tree.path("mine.txt")}}), nullptr);
}

TEST(FoldaneDelete, APathHoldingNulIsRefusedBeforeTheSystemCutsIt) {
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    auto victim = tree.file("victim");
    // The system would read only what comes before the NUL: the victim itself.
    auto cut = victim + std::string(1, '\0') + ".bak";
    auto const refused = json({{"kind", "InvalidInput"}, {"message", "chemin invalide : caractère NUL"}}).dump();
    // The new name is there for the rename. The NUL has to be refused before any of these commands
    // touches the path, or the victim would be deleted, trashed or renamed.
    for (auto command : {"cmd_foldane_delete_permanent", "cmd_foldane_delete_to_trash", "cmd_foldane_rename",
                         "cmd_foldane_extract_pdf_text", "cmd_foldane_resolve_or_index_folder"})
        EXPECT_EQ(s.error(command, {{"canonicalPath", cut}, {"newName", "renamed"}}).dump(), refused) << command;
    // Here nothing follows the NUL, so the cut path would be the root of the tree. The NUL is
    // built as a one-character string, because appending a "\0" literal would add nothing.
    for (auto command : {"cmd_foldane_scan_folder", "cmd_foldane_watch_folder", "cmd_foldane_open_in_os_explorer"})
        EXPECT_EQ(s.error(command, {{"path", tree.root() + std::string(1, '\0')}}).dump(), refused) << command;
    EXPECT_EQ(s.error("cmd_foldane_create_folder", {{"parentCanonicalPath", cut}, {"name", "x"}}).dump(), refused);
    // Reading the victim under its first name rules out a rename as well as a delete.
    EXPECT_EQ(read_all(victim), "x");
}
