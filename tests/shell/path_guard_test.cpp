// The path guard: empty, missing and non-regular paths, the program's own folders, the
// sensitive folders and fragments (through links too), and what the scope receives.
#include "opened_files/path_guard.h"

#include "shell/guarded_home.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

using namespace varelix;
using varelix::testing::write_all;
namespace fs = std::filesystem;

namespace {

// Builds a small tree under the root that GuardedHome sets up: files the guard must grant, files
// it must refuse, and links in docs leading to both kinds. root, home and storage come from the
// base, which is constructed first, so the constructor body can already use them. Each test makes
// its own fixture and passes f.storage to the guard.
struct GuardFixture : varelix::testing::GuardedHome {

    GuardFixture() {
        // docs/etc and docs/Windows put system folder names deep inside an ordinary folder: they
        // are refused there too, so the guard does not look at the start of the path alone. data2
        // is the opposite near miss, since it shares its first letters with the data folder and
        // must be granted.
        for (auto const& file : {"docs/a.txt", "docs/sub/b.txt", "data/varelix.db", "app/journaux/varelix.log",
                                 "data2/c.txt", "docs/etc/d.txt", "docs/Windows/e.txt", "home/.ssh/id_ed25519",
                                 "home/.gnupg/pubring.kbx", "home/.password-store/bank.gpg",
                                 "home/.local/share/keyrings/login.keyring", "xdg/keyrings/other.keyring",
                                 "docs/Library/LaunchAgents/f.plist"})
            put(file);
        // The links all sit in docs, where plain files are granted, so the answer has to come from
        // where each one leads: db-link and key-link end in refused files, a-link in a granted
        // one.
        fs::create_symlink(root / "data" / "varelix.db", root / "docs" / "db-link");
        fs::create_symlink(home / ".ssh" / "id_ed25519", root / "docs" / "key-link");
        fs::create_symlink(root / "docs" / "a.txt", root / "docs" / "a-link");
    }
    void put(std::string const& relative) {
        // create_directories accepts folders that already exist, so several files can be put in
        // docs one after the other.
        fs::create_directories((root / relative).parent_path());
        write_all(root / relative, "x");
    }
};

} // namespace

TEST(PathGuard, EachPathGetsItsAnswer) {
    GuardFixture f;
    // Returns text rather than a path, so that a case can append a space or a NUL byte to a real
    // file's name.
    auto r = [&](std::string const& relative) { return (f.root / relative).string(); };
    using Kind = AppError::Kind;
    struct Case {
        std::string path;
        std::optional<Kind> kind; // nullopt: granted
        std::string message;
    };
    std::string const refused(REFUSED_LOCATION_TEXT);
    // A blank path is empty, yet a path is not trimmed before the lookup: "a.txt " is a different,
    // missing file. The NUL case is built with std::string(1, '\0') because a literal would stop
    // at the NUL. If the guard let it through, the system would read only the part before it,
    // which names the existing docs/a.txt.
    Case const cases[] = {
        {"", Kind::InvalidInput, "empty path"},
        {" \t\n", Kind::InvalidInput, "empty path"},
        {"\u00a0\u3000", Kind::InvalidInput, "empty path"}, // Unicode white space, no-break included
        {"\x1c", Kind::InvalidInput, "fichier introuvable"},  // a separator control, not white space
        {r("docs/missing.txt"), Kind::InvalidInput, "fichier introuvable"},
        {r("docs/a.txt") + " ", Kind::InvalidInput, "fichier introuvable"},
        {r("docs/a.txt") + std::string(1, '\0') + ".pdf", Kind::InvalidInput, "chemin invalide : caractère NUL"},
        {r("docs"), Kind::InvalidInput, "un fichier est attendu"},
        {"/dev/null", Kind::InvalidInput, "un fichier est attendu"},
        {r("data/varelix.db"), Kind::PermissionDenied, refused},
        {r("docs/db-link"), Kind::PermissionDenied, refused},
        {r("app/journaux/varelix.log"), Kind::PermissionDenied, refused},
        {r("docs/etc/d.txt"), Kind::PermissionDenied, refused},
        {r("docs/Windows/e.txt"), Kind::PermissionDenied, refused},
        {r("docs/Library/LaunchAgents/f.plist"), Kind::PermissionDenied, refused},
        {r("docs/key-link"), Kind::PermissionDenied, refused},
        {r("home/.gnupg/pubring.kbx"), Kind::PermissionDenied, refused},
        {r("home/.password-store/bank.gpg"), Kind::PermissionDenied, refused},
        {r("home/.local/share/keyrings/login.keyring"), Kind::PermissionDenied, refused},
        {r("xdg/keyrings/other.keyring"), Kind::PermissionDenied, refused},
        {"/etc/hosts", Kind::PermissionDenied, refused},
        {"/proc/self/status", Kind::PermissionDenied, refused},
        {r("docs/a.txt"), std::nullopt, ""},
        {r("docs/sub/b.txt"), std::nullopt, ""},
        {r("data2/c.txt"), std::nullopt, ""}, // beside the data folder, not inside it
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        auto checked = check_file_access(c.path, f.storage);
        if (!c.kind) {
            // error() may only be read when there is no value. The streamed part is evaluated only
            // when the expectation fails, so a granted path never reaches it.
            EXPECT_TRUE(checked.has_value()) << checked.error().display();
            continue;
        }
        // ASSERT and not EXPECT: reading error() from a result that holds a value is undefined, so
        // the test must stop here.
        ASSERT_FALSE(checked.has_value());
        EXPECT_EQ(checked.error().kind, *c.kind);
        EXPECT_EQ(checked.error().message, c.message);
    }
}

TEST(PathGuard, TheScopeReceivesTheCanonicalPathThatWasChecked) {
    GuardFixture f;
    platform::FileScope scope;
    // The temporary root may itself be reached through a link, so the expected path is resolved in
    // the same way instead of being joined by hand.
    auto canonical = fs::canonical(f.root / "docs" / "a.txt");
    std::vector<fs::path> heard;
    scope.add_listener([&](fs::path const& path) { heard.push_back(path); });

    ASSERT_TRUE(grant_file_access(scope, f.storage, (f.root / "docs" / "sub" / ".." / "a.txt").string()));
    ASSERT_TRUE(grant_file_access(scope, f.storage, (f.root / "docs" / "a-link").string()));
    // Both spellings resolve to docs/a.txt, so the second grant adds no second entry to the list.
    // The listener is still told each time, which is why heard holds the same path twice.
    EXPECT_EQ(scope.allowed_files(), std::vector<fs::path>{canonical});
    EXPECT_EQ(heard, (std::vector<fs::path>{canonical, canonical}));
    // The scope compares the path it is given without following links: the link was granted
    // through its target, but its own name is not allowed.
    EXPECT_FALSE(scope.is_allowed(f.root / "docs" / "a-link"));

    auto refused = grant_file_access(scope, f.storage, (f.root / "docs" / "db-link").string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, AppError::Kind::PermissionDenied);
    // Still the single entry from the grants above: a refusal adds nothing to the scope.
    EXPECT_EQ(scope.allowed_files().size(), 1u);
}

TEST(PathGuard, OwnFoldersAreComparedAsTheyAreOnDisk) {
    GuardFixture f;
    // The data folder reached through a link: its files are still the program's own.
    fs::create_symlink(f.root / "data", f.root / "data-link");
    // The state names the data folder by its link while the file is asked for by its real path.
    // Compared as text, data/varelix.db does not lie under data-link, so the guard has to resolve
    // its own folders as well as the file.
    StorageState linked{f.root / "app", f.root / "data-link", f.root / "app", true};
    auto checked = check_file_access((f.root / "data" / "varelix.db").string(), linked);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().kind, AppError::Kind::PermissionDenied);
}
