// The page zoom's steps, keys and stored level.
#include "platform_linux/page_zoom.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace varelix::platform {
namespace {

// The gaps between levels differ (1.0 to 1.1, but 1.2 to 1.25), so adding a fixed amount would not
// give these results. At either end the key changes nothing, and Reset goes to 1.0 from any level.
TEST(PageZoom, StepsThroughTheLevelsAndStopsAtTheEnds) {
    struct Case {
        double from;
        ZoomKey key;
        double to;
    };
    for (auto [from, key, to] : {
             Case{1.0, ZoomKey::In, 1.1},
             Case{1.0, ZoomKey::Out, 0.9},
             Case{1.2, ZoomKey::In, 1.25},  // between two steps: the next one up
             Case{1.2, ZoomKey::Out, 1.1},  // and the next one down
             Case{3.0, ZoomKey::In, 3.0},
             Case{0.5, ZoomKey::Out, 0.5},
             Case{2.5, ZoomKey::Reset, 1.0},
         })
        EXPECT_DOUBLE_EQ(next_zoom_level(from, key), to) << from;
}

TEST(PageZoom, KeysNeedControl) {
    EXPECT_EQ(zoom_key_of(GDK_KEY_plus, true), ZoomKey::In);
    // On many layouts plus is the shifted equal key, so Control with the unshifted key zooms in
    // too. Likewise agrave is what the 0 key gives unshifted on a French keyboard.
    EXPECT_EQ(zoom_key_of(GDK_KEY_equal, true), ZoomKey::In);
    EXPECT_EQ(zoom_key_of(GDK_KEY_KP_Subtract, true), ZoomKey::Out);
    EXPECT_EQ(zoom_key_of(GDK_KEY_agrave, true), ZoomKey::Reset);
    EXPECT_EQ(zoom_key_of(GDK_KEY_plus, false), std::nullopt);
    EXPECT_EQ(zoom_key_of(GDK_KEY_a, true), std::nullopt);
}

TEST(PageZoom, KeepsOnlyAKnownLevel) {
    // The process number keeps parallel runs apart. Nothing here creates the folder, so
    // write_zoom_level has to.
    auto file = std::filesystem::temp_directory_path() / ("varelix-zoom-" + std::to_string(::getpid())) / "page-zoom";
    EXPECT_EQ(read_zoom_level(file), std::nullopt);
    write_zoom_level(file, 1.25);
    EXPECT_EQ(read_zoom_level(file), 1.25);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next read. 17 is a readable number but not one of the levels, and is dropped like plain
    // letters.
    std::ofstream(file) << "17\n";
    EXPECT_EQ(read_zoom_level(file), std::nullopt);
    std::ofstream(file) << "abc";
    EXPECT_EQ(read_zoom_level(file), std::nullopt);
    std::filesystem::remove_all(file.parent_path());
}

} // namespace
} // namespace varelix::platform
