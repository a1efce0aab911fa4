// The application context's constants and the permission table of plugin commands.
#include "context/app_context.h"

#include <gtest/gtest.h>

using namespace varelix;

namespace {
// Generates one AppContext with no front-end assets and shares it between the tests; it is built
// on first use and read only afterwards. One test pins the configuration values, another the
// version parser, and the last the permission table, whose check weighs the command key, the
// window label and the page's origin together. A deliberate change to the configuration or the
// permissions has to be matched by the figures here.
AppContext const& context() {
    static AppContext value = generate_context(FrontendAssets{});
    return value;
}
} // namespace

TEST(AppContext, ConfigurationConstants) {
    auto const& c = context();
    EXPECT_EQ(c.version, "1.0.2");
    EXPECT_EQ(c.package.version.major, 1u);
    EXPECT_EQ(c.package.version.minor, 0u);
    EXPECT_EQ(c.package.version.patch, 2u);
    EXPECT_EQ(c.package.authors.size(), 25u);
    EXPECT_EQ(c.package.description, "VARELIX — suite bureautique souveraine européenne");
    // The size counts UTF-8 bytes: 49 characters, plus two extra bytes for the dash and one for
    // the accented letter.
    EXPECT_EQ(c.package.description.size(), 52u);
    EXPECT_EQ(c.main_window.label, "main");
    EXPECT_EQ(c.main_window.min_width, 800);
    EXPECT_EQ(c.main_window.min_height, 600);
    EXPECT_EQ(c.updater.endpoints.size(), 1u);
    EXPECT_TRUE(c.updater.endpoints[0].ends_with("/maj/latest.json"));
    EXPECT_EQ(c.updater.pubkey.size(), 152u);
    EXPECT_EQ(c.default_window_icon.rgba.size(), 4096u);
    // Starting at byte 3 and stepping by 4 visits the alpha value of each of the 1024 pixels, so
    // the whole icon must be opaque.
    for (size_t i = 3; i < c.default_window_icon.rgba.size(); i += 4)
        ASSERT_EQ(c.default_window_icon.rgba[i], 0xff);
}

TEST(SemanticVersion, ParsesOnlyPlainTriples) {
    EXPECT_TRUE(parse_semantic_version("1.0.2"));
    // Besides a wrong number of parts, a leading zero, a letter and an empty part are refused.
    for (char const* bad : {"1.0", "1.0.2.3", "01.0.2", "1.0.x", "", "1..2"})
        EXPECT_FALSE(parse_semantic_version(bad)) << bad;
}

TEST(PermissionTable, HoldsTheCapabilityOfTheMainWindowOnly) {
    auto const& table = context().permissions;
    EXPECT_EQ(table.allowed.size(), 131u);
    // Keys must ascend; equal neighbours would still pass, since is_sorted only rejects a step
    // down.
    EXPECT_TRUE(std::is_sorted(table.allowed.begin(), table.allowed.end(),
                               [](auto const& a, auto const& b) { return a.key < b.key; }));
    EXPECT_EQ(table.find("plugin:fs|read_file")->grants.size(), 2u);
    EXPECT_TRUE(table.denied.empty());
    EXPECT_EQ(table.fs_global_scope.deny,
              (std::vector<std::string>{"$APPDATA/**", "$APPCONFIG/**", "$APPLOCALDATA/**"}));
    EXPECT_TRUE(table.fs_global_scope.allow.empty());

    // Refusals come from a command that was not granted, such as exit beside restart, or from a
    // window other than main. The error text is the same for both and names only the command.
    struct Case {
        char const* key;
        char const* window;
        bool allowed;
    } const cases[] = {
        {"plugin:process|restart", "main", true},
        {"plugin:process|exit", "main", false},
        {"plugin:window|internal_toggle_maximize", "main", true},
        {"plugin:window|start_dragging", "main", false},
        {"plugin:global-shortcut|register", "main", false},
        {"plugin:event|listen", "aide", false},
        {"plugin:fs|read_file", "main", true},
        {"plugin:fs|scope-app-index", "main", true},
        {"plugin:dialog|open", "a-created-window", false},
        {"plugin:notification|notify", "main", true},
    };
    for (auto const& c : cases) {
        auto checked = table.check(c.key, c.window, PageOrigin::Local);
        EXPECT_EQ(checked.has_value(), c.allowed) << c.key << " from " << c.window;
        if (!c.allowed) {
            EXPECT_EQ(checked.error(), std::string("Command ") + c.key + " not allowed by ACL");
        }
    }
    // The window label alone is not enough: a remote page in the main window is refused.
    EXPECT_FALSE(table.check("plugin:dialog|open", "main", PageOrigin::Remote));
}
