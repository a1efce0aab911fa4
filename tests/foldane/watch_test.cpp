// The folder watch through the commands, on real inotify watches of temporary folders; the
// events are those the headless shell is asked to send to the main window.
#include "explorer_services.h"
#include "foldane/foldane_factory.h"
#include "foldane/folder_watch.h"

#include <gtest/gtest.h>

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Waits up to `limit` for the shell to hold `count` events and answers how many it holds.
size_t events_after(HeadlessShell const& shell, size_t count, std::chrono::milliseconds limit = 3000ms) {
    // The wait ends as soon as the count is reached. To show that nothing more came, a test asks
    // for one event more than it expects, which uses up the whole limit. The steady clock is not
    // moved by changes of the system time.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (shell.events().size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return shell.events().size();
}

// Past the throttle window, so the next change is reported on its own.
void next_window() { std::this_thread::sleep_for(foldane::FS_CHANGE_WINDOW + 100ms); }

} // namespace

TEST(FoldaneWatch, ReportsChangesOfDirectEntriesWithThePathAsSent) {
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    tree.folder("w/sub");
    // The slash at the end must come back in the event, so that the receiver can compare it with
    // the path it sent.
    auto sent = tree.path("w") + "/";
    EXPECT_EQ(s.ok("cmd_foldane_watch_folder", {{"path", sent}}), nullptr);

    // Created and written at once: one event.
    tree.file("w/new.txt", "a");
    write_all(tree.path("w/new.txt"), "ab");
    ASSERT_EQ(events_after(services.shell, 1), 1u);
    // Asks for a second event and waits in vain, which shows that the later write was merged into
    // the first report.
    EXPECT_EQ(events_after(services.shell, 2, 150ms), 1u);
    auto [name, payload] = services.shell.events()[0];
    EXPECT_EQ(name, "foldane:fs:changed");
    EXPECT_EQ(payload.dump(), json({{"path", sent}}).dump());

    next_window();
    // inotify tells of a rename as two events, the old name and the new, yet one report is
    // expected.
    std::filesystem::rename(tree.path("w/new.txt"), tree.path("w/renamed.txt"));
    ASSERT_EQ(events_after(services.shell, 2), 2u);

    next_window();
    tree.file("w/sub/deep.txt");
    // The window is already over, so the silence comes from the depth and not from the throttle.
    EXPECT_EQ(events_after(services.shell, 3, 400ms), 2u) << "two levels down is not watched";

    // The folder must be empty before it can be removed. This change lies too deep to be reported,
    // so the count goes from two to three with the folder itself.
    std::filesystem::remove(tree.path("w/sub/deep.txt"));
    next_window();
    std::filesystem::remove(tree.path("w/sub"));
    ASSERT_EQ(events_after(services.shell, 3), 3u);
}

TEST(FoldaneWatch, RefusedPathLeavesNoWatchAndEmptyPathLeavesTheWatch) {
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    tree.folder("w");
    s.ok("cmd_foldane_watch_folder", {{"path", tree.path("w")}});
    // The empty path is refused before the running watch is touched, so the file made next is
    // still reported.
    EXPECT_EQ(s.error_text("cmd_foldane_watch_folder", {{"path", ""}}),
              R"({"kind":"InvalidInput","message":"empty path"})");
    tree.file("w/one.txt");
    ASSERT_EQ(events_after(services.shell, 1), 1u);

    auto missing = tree.path("missing");
    // A missing folder is found out later, when the old watch has already been given up.
    EXPECT_EQ(s.error_text("cmd_foldane_watch_folder", {{"path", missing}}),
              json({{"kind", "Internal"},
                    {"message", "watch start on " + missing + ": No path was found. about [\"" + missing + "\"]"}})
                  .dump());
    // Without this wait the throttle could explain the silence, and the test would not show that
    // the watch is gone.
    next_window();
    tree.file("w/two.txt");
    EXPECT_EQ(events_after(services.shell, 2, 400ms), 1u);
}

TEST(FoldaneWatch, StopEndsTheWatchAndBothNeedASession) {
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    tree.folder("w");
    EXPECT_EQ(s.ok("cmd_foldane_stop_watch"), nullptr); // nothing watched yet
    s.ok("cmd_foldane_watch_folder", {{"path", tree.path("w")}});
    // The second watch replaces the first, so one stop is enough to end both.
    s.ok("cmd_foldane_watch_folder", {{"path", tree.path("w")}}); // again: a fresh watch
    EXPECT_EQ(s.ok("cmd_foldane_stop_watch"), nullptr);
    tree.file("w/one.txt");
    EXPECT_EQ(events_after(services.shell, 1, 400ms), 0u);

    s.logout();
    EXPECT_EQ(s.error_text("cmd_foldane_watch_folder", {{"path", tree.path("w")}}), R"({"kind":"SessionRequired"})");
    EXPECT_EQ(s.error_text("cmd_foldane_stop_watch"), R"({"kind":"SessionRequired"})");
}

// The times are passed in, so the test runs without waiting.
TEST(FoldaneWatch, ThrottleLetsTheFirstChangeOfEachWindowThrough) {
    using Clock = foldane::ChangeThrottle::Clock;
    auto start = Clock::now();
    foldane::ChangeThrottle throttle(start);
    // The change at 0 ms opens a window that 249 ms still falls into and 250 ms does not. The step
    // at 200 ms goes back before the window opened at 250 ms and is held back. The one at 600 ms
    // is 350 ms after that opening, so it passes.
    struct Step {
        std::chrono::milliseconds at;
        bool reported;
    } steps[] = {{0ms, true}, {100ms, false}, {249ms, false}, {250ms, true}, {200ms, false}, {600ms, true}};
    for (auto const& step : steps) {
        bool reported = false;
        // The callback runs within the call or not at all, so the flag can be read straight after
        // it.
        throttle.on_change(start + step.at, [&] { reported = true; });
        EXPECT_EQ(reported, step.reported) << step.at.count();
    }
}
