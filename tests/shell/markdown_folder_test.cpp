// Reading a chosen folder's Markdown files: what is read, what is left out and why, the
// bounds, and the folders refused outright.
#include "opened_files/markdown_folder.h"

#include "opened_files/path_guard.h"
#include "shell/guarded_home.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

using namespace varelix;
using varelix::testing::write_all;
namespace fs = std::filesystem;

namespace {

// Inherits the temporary HOME and XDG_DATA_HOME, which last as long as the fixture, so the guard
// looks for sensitive folders there and not in the account running the tests.
struct FolderFixture : varelix::testing::GuardedHome {
    fs::path notes = home / "notes";

    // Creates the missing parents first, so a test can name a file several folders deep in one
    // call.
    void put(fs::path const& path, std::string const& bytes = "# x\n") {
        fs::create_directories(path.parent_path());
        write_all(path, bytes);
    }
};

// Puts files read and files skipped into one map keyed by path, so the comparison does not depend
// on order. Skips are written last: a path wrongly present in both lists would show its skip
// reason and fail.
std::map<std::string, std::string> outcome(MarkdownFolder const& folder) {
    std::map<std::string, std::string> seen;
    for (auto const& file : folder.files)
        seen[file.path] = "read";
    for (auto const& skip : folder.skipped)
        seen[skip.path] = skip_reason_name(skip.reason);
    return seen;
}

} // namespace

TEST(MarkdownFolder, ReadsOnlyMarkdownBelowTheFolderAndNamesWhatItLeftOut) {
    FolderFixture f;
    f.put(f.notes / "Alpha.md", "See [[Beta]]");
    f.put(f.notes / "sub" / "Beta.MARKDOWN", "b");
    f.put(f.notes / "photo.png");
    // 101 bytes, one more than the limit of 100 set below.
    f.put(f.notes / "big.md", std::string(101, 'x'));
    // A lone 0xE9 byte is é in Latin-1 but incomplete in UTF-8, so the file is reported and not
    // converted.
    f.put(f.notes / "latin1.md", "caf\xe9");
    // Hidden folders are passed over silently: this one is missing from the expected map, which is
    // compared whole.
    f.put(f.notes / ".obsidian" / "hidden.md");
    f.put(f.root / "outside" / "secret.md", "outside");
    f.put(f.home / ".ssh" / "key.md");
    // Links are named but not followed, whether they lead to a file, a folder or a sensitive
    // place. Following them would let a chosen folder pull in text from outside it.
    fs::create_symlink(f.root / "outside" / "secret.md", f.notes / "link.md");
    fs::create_symlink(f.root / "outside", f.notes / "linked-folder");
    fs::create_symlink(f.home / ".ssh", f.notes / "ssh");
    f.put(f.notes / "deep" / "a" / "b" / "c.md");

    MarkdownFolderLimits limits;
    limits.file_bytes = 100;
    // `deep` is level one and `deep/a` level two, so `deep/a/b` is past the bound. The folder
    // itself is reported, and c.md inside it goes unmentioned.
    limits.depth = 2;
    auto read = read_markdown_folder(f.notes.string(), f.storage, limits);
    ASSERT_TRUE(read) << read.error().message;
    std::map<std::string, std::string> const expected = {
        {"Alpha.md", "read"},           {"sub/Beta.MARKDOWN", "read"}, {"photo.png", "not_markdown"},
        {"big.md", "too_large"},        {"latin1.md", "unreadable"},   {"link.md", "link"},
        {"linked-folder", "link"},      {"ssh", "link"},               {"deep/a/b", "limit"},
    };
    EXPECT_EQ(outcome(*read), expected);
    ASSERT_EQ(read->files.size(), 2u);
    EXPECT_EQ(read->files[0].text, "See [[Beta]]");
}

TEST(MarkdownFolder, StopsAtTheBoundsOnFilesAndBytes) {
    FolderFixture f;
    for (auto name : {"a.md", "b.md", "c.md", "d.md"})
        f.put(f.notes / name, "1234");

    MarkdownFolderLimits few;
    // The third file is reported as the limit and reading stops there, so d.md appears in neither
    // list.
    few.files = 2;
    auto by_count = read_markdown_folder(f.notes.string(), f.storage, few);
    ASSERT_TRUE(by_count);
    EXPECT_EQ(outcome(*by_count), (std::map<std::string, std::string>{{"a.md", "read"}, {"b.md", "read"}, {"c.md", "limit"}}));

    MarkdownFolderLimits small;
    // Two files of 4 bytes make 8, which fits in 10; a third would make 12. It is left out whole
    // rather than cut.
    small.total_bytes = 10;
    auto by_bytes = read_markdown_folder(f.notes.string(), f.storage, small);
    ASSERT_TRUE(by_bytes);
    EXPECT_EQ(outcome(*by_bytes), (std::map<std::string, std::string>{{"a.md", "read"}, {"b.md", "read"}, {"c.md", "limit"}}));
}

TEST(MarkdownFolder, RefusesWhatIsNoChosenFolderOrAProtectedOne) {
    FolderFixture f;
    f.put(f.notes / "a.md");
    // The two protected folders hold a readable Markdown file, so their refusal comes from the
    // location and not from having nothing to read.
    f.put(f.root / "data" / "notes" / "a.md");
    f.put(f.home / ".gnupg" / "a.md");
    using Kind = AppError::Kind;
    struct Case {
        std::string path;
        Kind kind;
        std::string message;
    };
    std::string const refused(REFUSED_LOCATION_TEXT);
    // The plain "notes" is not looked up under the home folder, even though one exists there. A
    // folder that cannot be found or is really a file is bad input, while an existing protected
    // one is a denied permission.
    Case const cases[] = {
        {"  ", Kind::InvalidInput, "empty path"},
        {"notes", Kind::InvalidInput, "dossier introuvable"},
        {(f.root / "missing").string(), Kind::InvalidInput, "dossier introuvable"},
        {(f.notes / "a.md").string(), Kind::InvalidInput, "un dossier est attendu"},
        {(f.root / "data" / "notes").string(), Kind::PermissionDenied, refused},
        {(f.home / ".gnupg").string(), Kind::PermissionDenied, refused},
    };
    for (auto const& c : cases) {
        // No limits are passed, so the defaults apply; these refusals do not depend on them.
        auto read = read_markdown_folder(c.path, f.storage);
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().kind, c.kind) << c.path;
        EXPECT_EQ(read.error().message, c.message) << c.path;
    }
}
