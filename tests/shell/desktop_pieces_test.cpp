// Small desktop pieces that need no display: the shortcut text, the embedded icon, the
// own-origin test the invoke bridge relies on, the event script, and the graphics card the
// painting mode looks for.
#include "platform/accelerator.h"
#include "platform_linux/app_icon.h"
#include "platform_linux/invoke_bridge.h"
#include "platform_linux/painting_mode.h"
#include "platform/own_origin.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

using namespace varelix;
using namespace varelix::platform;

TEST(Accelerator, QuickCaptureShortcutAndRefusals) {
    // One shortcut has two forms: `keystring` for registering it, where the key becomes lowercase
    // `space`, and `display_text` for people, where CommandOrControl has become Control.
    auto quick = parse_accelerator("CommandOrControl+Alt+Space");
    ASSERT_TRUE(quick) << quick.error();
    EXPECT_EQ(quick->keystring, "<Control><Alt>space");
    EXPECT_EQ(quick->display_text, "Control+Alt+Space");
    auto f5 = parse_accelerator("Shift+F5");
    ASSERT_TRUE(f5);
    EXPECT_EQ(f5->keystring, "<Shift>F5");
    // In order: no text, no key after the plus, an unknown modifier, modifiers without a key, a
    // key before a modifier, and two keys.
    for (auto bad : {"", "Alt+", "Alt+Hyper+K", "Ctrl+Alt", "K+Alt", "A+B"})
        EXPECT_FALSE(parse_accelerator(bad)) << bad;
}

TEST(AppIcon, EmbeddedBytesAreTheCommittedPng) {
    // Without the variable, the root is found by going up three levels from this source file,
    // through `shell` and `tests`. Moving the file to another depth breaks that fallback.
    char const* root = std::getenv("VARELIX_TEST_ROOT");
    std::filesystem::path source = root ? std::filesystem::path(root) : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    auto committed = varelix::testing::read_all(source / "assets" / "icons" / "varelix.png");
    auto embedded = app_icon_png();
    // Stops here if the icon is missing or cut short, so that two empty contents cannot pass as
    // equal below.
    ASSERT_GT(embedded.size(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(embedded.data()), embedded.size()), committed);
}

TEST(OwnOrigin, OnlyOurSchemeHostWithoutPort) {
    EXPECT_TRUE(is_own_origin("varelix://localhost/index.html"));
    // Scheme and host are compared without regard to case.
    EXPECT_TRUE(is_own_origin("VARELIX://LocalHost/x"));
    // Near misses of the real origin: a port, a longer host name, a user part, then other schemes
    // and an empty address.
    for (auto url : {"varelix://localhost:1/x", "varelix://localhost.evil/x", "varelix://a@localhost/x",
                     "http://localhost/index.html", "https://localhost/", "file:///index.html", "about:blank", ""})
        EXPECT_FALSE(is_own_origin(url)) << url;
}

TEST(EmitScript, PayloadKeysKeepTheOrderTheyWereWrittenIn) {
    // The ordered type matters: plain nlohmann::json sorts its keys and would put
    // `reminder_minutes` before `title`.
    nlohmann::ordered_json payload;
    payload["event_id"] = "e1";
    payload["occurrence_starts_at"] = 5;
    payload["title"] = "Réunion";
    payload["reminder_minutes"] = 10;
    EXPECT_NE(emit_script("test:ordered", payload)
                  .find(R"({"event_id":"e1","occurrence_starts_at":5,"title":"Réunion","reminder_minutes":10})"),
              std::string::npos);
}

TEST(EmitScript, EventAndPayloadAreJsonLiterals) {
    // The `typeof` test makes the script do nothing on a page that has not defined the function,
    // where a bare call would throw.
    EXPECT_EQ(emit_script("app://open-files", nullptr),
              "typeof window.__varelixEmit === \"function\" && window.__varelixEmit(\"app://open-files\", null);");
    // The inner quote is escaped so it cannot end the literal; the closing script tag goes through
    // unchanged.
    auto script = emit_script("varelix:quick-capture", "a\"</script>");
    EXPECT_NE(script.find("(\"varelix:quick-capture\", \"a\\\"</script>\")"), std::string::npos);
}

TEST(PaintingMode, AGraphicsCardIsARenderNodeOrTheNvidiaControlDevice) {
    struct Case {
        std::vector<std::string> files;
        bool card;
    };
    for (auto const& [files, card] : std::vector<Case>{
             {{}, false},
             {{"dri/card0"}, false}, // a display controller alone renders nothing
             {{"dri/card0", "dri/renderD128"}, true},
             {{"nvidiactl"}, true},
         }) {
        varelix::testing::TempDir devices;
        // The `dri` folder exists in every row, so the first row shows that an empty one does not
        // count as a card.
        std::filesystem::create_directories(devices / "dri");
        for (auto const& file : files)
            std::ofstream(devices / file).put('\0');
        EXPECT_EQ(has_graphics_card(devices.path()), card) << ::testing::PrintToString(files);
    }
    varelix::testing::TempDir empty;
    // A missing device folder is a plain no, not an exception.
    EXPECT_FALSE(has_graphics_card(empty / "missing"));
}

TEST(PaintingMode, PagesArePaintedOnTheProcessorWhenTheVariableAsksIt) {
    char const* before = std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
    // Copied into a string because the pointer from getenv may no longer be valid once the
    // variable is changed.
    std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    // The value counts, not mere presence: "0" gives the same answer as an unset variable.
    for (auto const& [value, processor] : std::vector<std::pair<char const*, bool>>{{nullptr, false}, {"1", true}, {"0", false}}) {
        if (value)
            ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", value, 1);
        else
            ::unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
        EXPECT_EQ(paints_on_processor(), processor) << (value ? value : "unset");
    }
    // The environment belongs to the whole process, so the old value, or its absence, is put back
    // for the tests that follow.
    if (saved)
        ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", saved->c_str(), 1);
    else
        ::unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
}
