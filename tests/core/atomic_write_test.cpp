// The one durable write path: a link or a file left at a temporary name is never written
// through, a failed write leaves the target and no temporary file, and modes are the
// program's (0600) or the user file's own.
#include "auth/argon2_params.h"
#include "auth/key_envelopes.h"
#include "core/atomic_write.h"
#include "storage/storage_pointer.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using namespace varelix;
using namespace varelix::testing;
namespace fs = std::filesystem;

namespace {

// Uses lstat so a symbolic link reports on itself rather than on the file it points to. The mask
// 07777 drops the file type but keeps the setuid, setgid and sticky bits, so a result of 0600 also
// proves that none of those is set.
unsigned mode_of(fs::path const& path) {
    struct stat status{};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Entries of `folder` other than `keep`.
std::vector<std::string> others_in(fs::path const& folder, std::string const& keep) {
    // Directory iteration has no defined order, so callers expect either no names or a single one;
    // a test expecting several would have to sort them first.
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != keep)
            names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST(AtomicWrite, ALinkAtTheOldTemporaryNameIsNeverWrittenThrough) {
    // Each case pairs a target with the fixed name beside it where a link is planted, and wraps
    // its writer so that the different calls all come down to one bool.
    struct Case {
        char const* target;
        char const* temporary;
        std::function<bool(fs::path const&)> write;
    } const cases[] = {
        {"storage.json", "storage.json.tmp",
         [](fs::path const& folder) { return write_storage_pointer(folder, "/data").has_value(); }},
        {"key_envelopes.json", "key_envelopes.json.new",
         [](fs::path const& folder) {
             Envelope envelope{"0190c1e2-0000-7000-8000-000000000001",
                               2,
                               "password",
                               "primary",
                               {"Argon2id", std::string(64, 'a'), 65536, 3, 4},
                               {"XChaCha20-Poly1305", std::string(48, 'b')},
                               std::string(96, 'c')};
             return write_key_envelopes_file(folder / "key_envelopes.json", KeyEnvelopesFile{2, {envelope}})
                 .has_value();
         }},
        {"argon2_params.json", "argon2_params.json.tmp",
         [](fs::path const& folder) {
             return write_argon2_params_file(folder / "argon2_params.json",
                                             Argon2Params{1, "Argon2id", 19, 8192, 1, 1, 32})
                 .has_value();
         }},
    };
    for (auto const& c : cases) {
        // Fresh folders for each case: the victim lies outside the folder being written, so only
        // following the link could change it.
        TempDir folder, elsewhere;
        write_all(elsewhere / "victim", "precious");
        fs::create_symlink(elsewhere / "victim", folder / c.temporary);
        EXPECT_TRUE(c.write(folder.path())) << c.target;
        EXPECT_EQ(read_all(elsewhere / "victim"), "precious") << c.target;
        // A writer that filled the link and then renamed it would leave the target as a link,
        // since rename moves the link itself.
        EXPECT_FALSE(fs::is_symlink(folder / c.target)) << c.target;
        EXPECT_EQ(mode_of(folder / c.target), 0600u) << c.target;
        EXPECT_TRUE(fs::is_symlink(folder / c.temporary)) << c.target << ": the planted link is left alone";
    }
}

TEST(AtomicWrite, WritesOwnerOnlyFilesAndLeavesNoTemporaryFile) {
    TempDir folder;
    ::umask(022);
    // Under the umask of 022 a file created with the usual 0666 would end as 0644, so the 0600
    // checked below has to come from the writer itself.
    ASSERT_TRUE(write_file_atomically(folder / "state.json", "{}"));
    EXPECT_EQ(read_all(folder / "state.json"), "{}");
    EXPECT_EQ(mode_of(folder / "state.json"), 0600u);
    EXPECT_TRUE(others_in(folder.path(), "state.json").empty());
}

TEST(AtomicWrite, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
    TempDir folder;
    // A folder that is not empty cannot be replaced by a file.
    fs::create_directories(folder / "state.json" / "inside");
    // The target is an existing folder with content, so the write must come back as an error value
    // and leave that content in place.
    auto failed = write_file_atomically(folder / "state.json", "{}");
    ASSERT_FALSE(failed);
    // Only the start of the message is compared; the reason that follows the path is left open
    // here.
    EXPECT_TRUE(failed.error().starts_with("remplacement de ")) << failed.error();
    EXPECT_TRUE(fs::is_directory(folder / "state.json" / "inside"));
    EXPECT_TRUE(others_in(folder.path(), "state.json").empty());
}

TEST(AtomicWrite, APipeOrAnEmptyFolderAtTheTargetIsNeverReplaced) {
    TempDir folder;
    // A plain rename would silently replace a pipe, so refusing one takes a check of the target's
    // type before the rename.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_directory(folder / "empty");
    for (auto const& name : {"pipe", "empty"}) {
        auto written = write_file_atomically(folder / name, "{}");
        ASSERT_FALSE(written) << name;
        // The full text is compared for both names, which shows that the refusal comes from the
        // file type and not from a system error.
        EXPECT_EQ(written.error(), "remplacement de " + (folder / name).string() + " : pas un fichier ordinaire");
        EXPECT_FALSE(replace_file_atomically(folder / name, "{}")) << name;
    }
    // Asks for the type without opening the pipe, because opening a pipe for reading would block
    // until a writer appears.
    EXPECT_EQ(fs::status(folder / "pipe").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(folder / "empty"));
    // Both functions were refused on both names, so four failed writes must have left nothing but
    // the two original entries.
    EXPECT_EQ(others_in(folder.path(), "pipe"), std::vector<std::string>{"empty"});
}

TEST(AtomicWrite, ReplacingAUserFileKeepsItsModeAndGivesNewOnesTheModeAsked) {
    TempDir folder;
    write_all(folder / "page.txt", "old");
    fs::permissions(folder / "page.txt", fs::perms(0640));
    // The mode asked for (0644) differs from the one on disk (0640), so the check below shows
    // which of them wins.
    ASSERT_TRUE(replace_file_atomically(folder / "page.txt", "new", 0644));
    EXPECT_EQ(read_all(folder / "page.txt"), "new");
    EXPECT_EQ(mode_of(folder / "page.txt"), 0640u);
    // No file has this name yet and no mode is given, so the default applies; 0755 has no bits in
    // common with a umask of 022 and comes out whole.
    ASSERT_TRUE(replace_file_atomically(folder / "varelix", "binary"));
    EXPECT_EQ(mode_of(folder / "varelix"), 0755u);
    EXPECT_EQ(others_in(folder.path(), "page.txt"), std::vector<std::string>{"varelix"});
}

TEST(AtomicWrite, UniqueFilesNeverReuseAName) {
    TempDir folder;
    // Each result holds a path and an open descriptor, which the caller has to close.
    auto first = create_unique_file(folder / "probe");
    auto second = create_unique_file(folder / "probe");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path, second->path);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: 0 on a match, npos otherwise.
    EXPECT_EQ(first->path.filename().string().rfind("probe.", 0), 0u);
    EXPECT_EQ(mode_of(first->path), 0600u);
    ::close(first->fd);
    ::close(second->fd);
}
