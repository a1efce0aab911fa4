// Launch arguments, opened-document URLs and the queue they feed.
#include "opened_files/launch_files.h"
#include "opened_files/opened_files.h"
#include "opened_files/opened_files_queue.h"

#include "shell/recording_shell.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace varelix;
using varelix::testing::RecordingShell;
using varelix::testing::TempDir;
using varelix::testing::write_all;
namespace fs = std::filesystem;

namespace {

// No session or database is needed here: launch files are queued before anyone logs in, so the
// shell and the OpenedFiles state are enough.
struct QueueFixture {
    TempDir root;
    RecordingShell shell;
    App app;
    QueueFixture() {
        app.shell = &shell;
        app.states.emplace<OpenedFiles>();
        fs::create_directories(root / "Docs");
        write_all(root / "Docs" / "report.xlsx", "x");
        write_all(root / "a.csv", "x");
    }
    // Reads a copy and leaves the queue as it is, so a test can look several times.
    std::vector<std::string> queued() { return app.states.get<OpenedFiles>().snapshot(); }
};

} // namespace

TEST(LaunchFiles, ArgumentsKeepExistingRegularFilesInOrder) {
    QueueFixture f;
    auto docs = (f.root / "Docs").string();
    auto csv = (f.root / "a.csv").string();
    // One link to a file, one to a folder and one to nothing: links are followed when testing for
    // a regular file, so the first alone is kept.
    fs::create_symlink(f.root / "a.csv", f.root / "Docs" / "link.csv");
    fs::create_symlink(f.root / "Docs", f.root / "Docs" / "folder-link");
    fs::create_symlink(f.root / "gone", f.root / "Docs" / "broken");
    // "report.xlsx" also stands in the first place, where the program's name goes, and is expected
    // once in the result.
    std::vector<std::string> arguments = {"report.xlsx", "-x", "--flag", "", "report.xlsx", csv, f.root.path().string(),
                                          "-", "link.csv", "folder-link", "broken", "missing.txt"};
    // Relative names are joined to the base and absolute ones stay as they are. The link keeps its
    // own name instead of its target's.
    EXPECT_EQ(files_from_arguments(arguments, docs),
              (std::vector<std::string>{docs + "/report.xlsx", csv, docs + "/link.csv"}));
    // A base with its own trailing "/" gets no second one; an empty base leaves the argument.
    EXPECT_EQ(files_from_arguments({"prog", "report.xlsx"}, docs + "/"), std::vector<std::string>{docs + "/report.xlsx"});
    EXPECT_TRUE(files_from_arguments({"prog", "report.xlsx"}, "").empty());
    EXPECT_TRUE(files_from_arguments({}, docs).empty());
}

TEST(LaunchFiles, UrlsBecomeLocalPaths) {
    struct Case {
        std::string_view url;
        std::optional<std::string> path;
    };
    // Percent codes are decoded as UTF-8 bytes, so %C3%A9 becomes é. The host must be empty or
    // localhost, and %00 is refused because a null byte would cut the path short in system calls.
    Case const cases[] = {
        {"file:///tmp/a%20b.csv", "/tmp/a b.csv"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file:///tmp/caf%C3%A9", "/tmp/café"},
        {"anything:///tmp/x", "/tmp/x"}, // the scheme is not examined
        {"file://server/tmp/x", std::nullopt},
        {"mailto:someone@example.org", std::nullopt},
        {"file:///tmp/a%00b", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(local_path_from_url(c.url), c.path);
    }
}

TEST(LaunchFiles, SecondLaunchShowsTheWindowThenQueuesAndAnnounces) {
    QueueFixture f;
    auto docs = (f.root / "Docs").string();
    // The option and the `/tmp` folder are dropped without a message.
    on_second_instance(f.app, {"/usr/bin/varelix", "-x", "report.xlsx", (f.root / "a.csv").string(), "/tmp"}, docs);
    EXPECT_EQ(f.queued(), (std::vector<std::string>{docs + "/report.xlsx", (f.root / "a.csv").string()}));
    // The event carries no paths, just null: the front end has to fetch the list itself, so the
    // files must already be queued when it is sent.
    EXPECT_EQ(f.shell.log(), (std::vector<std::string>{"show main", "emit app://open-files null"}));

    // No file: the window still comes forward, and nothing is announced.
    on_second_instance(f.app, {"/usr/bin/varelix"}, docs);
    EXPECT_EQ(f.shell.log().size(), 3u);
    EXPECT_EQ(f.shell.log().back(), "show main");
}

TEST(LaunchFiles, TheQueueKeepsTheFirstTwentyAndStillAnnounces) {
    QueueFixture f;
    std::vector<std::string> many;
    // 25 paths are offered, /f0 to /f24; the first 20, /f0 to /f19, are kept and the last five
    // dropped.
    for (int i = 0; i < 25; ++i)
        many.push_back("/f" + std::to_string(i));
    queue_opened_files(f.app, many);
    auto kept = f.queued();
    ASSERT_EQ(kept.size(), OPENED_FILES_LIMIT);
    EXPECT_EQ(kept.front(), "/f0");
    EXPECT_EQ(kept.back(), "/f19");

    // The queue is full, so this path is lost, but the announcement still goes out for the files
    // that are waiting.
    queue_opened_files(f.app, {"/late"});
    EXPECT_EQ(f.queued(), kept);
    EXPECT_EQ(f.shell.log().size(), 2u); // both announced

    queue_opened_files(f.app, {});
    EXPECT_EQ(f.shell.log().size(), 2u); // an empty list is not
}

TEST(LaunchFiles, OpenedDocumentsKeepRegularFilesAndDuplicates) {
    QueueFixture f;
    auto csv = (f.root / "a.csv").string();
    on_opened_urls(f.app, {"file://" + csv, "file://" + (f.root / "Docs").string(), "file://" + csv});
    EXPECT_EQ(f.queued(), (std::vector<std::string>{csv, csv}));
    EXPECT_EQ(f.shell.log().front(), "show main");
}
