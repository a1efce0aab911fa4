// The help window's page mapping, anchors, titles and navigation rules.
#include "help_window/help_page.h"

#include <gtest/gtest.h>

using namespace varelix;

TEST(HelpPage, PagesMapToTheirFiles) {
    struct Case {
        // No value means that no page was asked for, which must give the same result as an empty
        // text.
        std::optional<std::string> page;
        std::string_view path;
    };
    // White space and outer slashes are trimmed, but a trailing slash is remembered: "guide" gives
    // guide.html while "guide/" gives guide/index.html. The language folder "en" is the exception
    // and means its index with or without the slash.
    Case const cases[] = {
        {std::nullopt, "aide/index.html"},  {"", "aide/index.html"},
        {"/", "aide/index.html"},           {"//", "aide/index.html"},
        {"  guide/ ", "aide/guide/index.html"}, {"en", "aide/en/index.html"},
        {"en/", "aide/en/index.html"},      {"/en", "aide/en/index.html"},
        {"guide", "aide/guide.html"},       {"en/guide/themes", "aide/en/guide/themes.html"},
        {"guide///", "aide/guide/index.html"},
        {"\u00a0guide\u2003", "aide/guide.html"}, // Unicode white space, no-break included
    };
    for (auto const& c : cases) {
        // The trace shows "(none)" so that a failure tells the absent page from the empty one.
        SCOPED_TRACE(c.page.value_or("(none)"));
        auto path = help_page_path(c.page);
        ASSERT_TRUE(path) << path.error();
        EXPECT_EQ(*path, c.path);
    }
}

TEST(HelpPage, PagesOutsideTheAlphabetAreRefused) {
    struct Case {
        std::string page;
        std::string_view refusal;
    };
    // The message quotes the page after trimming, so "/a b/" is reported as "a b". Capitals and
    // dots are outside the alphabet, which also rules out "../x", and an empty segment in the
    // middle is refused although extra slashes at the end are not.
    Case const cases[] = {
        {"Guide", "page d'aide refusée : Guide"},
        {"guide.html", "page d'aide refusée : guide.html"},
        {"a//b", "page d'aide refusée : a//b"},
        {"../x", "page d'aide refusée : ../x"},
        {"/a b/", "page d'aide refusée : a b"},
        {"thèmes", "page d'aide refusée : thèmes"},
        {"\x1cguide", "page d'aide refusée : \x1cguide"}, // a separator control is not white space
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.page);
        auto path = help_page_path(c.page);
        ASSERT_FALSE(path);
        EXPECT_EQ(path.error(), c.refusal);
    }
}

TEST(HelpPage, AnchorsAndTitles) {
    // A bad anchor gives no value instead of an error, so the caller can still open the page, at
    // its top.
    EXPECT_EQ(help_anchor("raccourcis-clavier_2"), "raccourcis-clavier_2");
    EXPECT_EQ(help_anchor("a b"), std::nullopt);
    EXPECT_EQ(help_anchor("a.b"), std::nullopt);
    EXPECT_EQ(help_anchor(""), std::nullopt);
    EXPECT_EQ(help_anchor(std::nullopt), std::nullopt);

    EXPECT_EQ(help_window_title("aide/en/index.html"), "VARELIX — Help");
    EXPECT_EQ(help_window_title("aide/index.html"), "VARELIX — Aide");
    // The name starts with "en" but is not in the `en` folder, so the title stays French.
    EXPECT_EQ(help_window_title("aide/english.html"), "VARELIX — Aide");
    // Sizes are in bytes: 7 for the name, 1 for a space, 3 for the long dash in UTF-8, 1 for a
    // space and 4 for the last word make 16. A counted terminator would give 17.
    EXPECT_EQ(HELP_TITLE_ENGLISH.size(), 16u);
    EXPECT_EQ(HELP_TITLE_FRENCH.size(), 16u);

    // The `#` is added together with the anchor; without one the address ends at the page.
    EXPECT_EQ(help_page_url("aide/guide.html", std::string("x_1")), "varelix://localhost/aide/guide.html#x_1");
    EXPECT_EQ(help_page_url("aide/index.html", std::nullopt), "varelix://localhost/aide/index.html");
}

TEST(HelpPage, NavigationStaysOnOurOwnHelpPages) {
    struct Case {
        std::string_view url;
        HelpNavigation expected;
    };
    // The path is judged after its dots are resolved, so "/aide/../index.html" counts as
    // "/index.html" although it starts with the right text. Outside our own origin, https
    // addresses go to the browser, even on localhost, and the other schemes listed are refused.
    Case const cases[] = {
        {"varelix://localhost/aide/guide.html", HelpNavigation::Allow},
        {"varelix://localhost/aide/", HelpNavigation::Allow},
        {"varelix://localhost/aide/en/index.html#top", HelpNavigation::Allow},
        {"varelix://localhost/index.html", HelpNavigation::Refuse},          // the application itself
        {"varelix://localhost/aide/../index.html", HelpNavigation::Refuse},  // resolves outside /aide/
        {"varelix://localhost/aidex/a.html", HelpNavigation::Refuse},
        {"varelix://localhost:8080/aide/a.html", HelpNavigation::Refuse},    // another origin: the port counts
        {"varelix://evil.localhost/aide/a.html", HelpNavigation::Refuse},
        {"varelix://user@localhost/aide/a.html", HelpNavigation::Refuse},
        {"http://localhost/aide/a.html", HelpNavigation::Refuse},           // any local server: not ours
        {"http://127.0.0.1:5173/aide/a.html", HelpNavigation::Refuse},
        {"https://localhost/aide/a.html", HelpNavigation::OpenInBrowser},
        {"https://example.org/docs", HelpNavigation::OpenInBrowser},
        {"http://example.org/", HelpNavigation::Refuse},
        {"mailto:a@b.c", HelpNavigation::Refuse},
        {"file:///etc/passwd", HelpNavigation::Refuse},
        {"about:blank", HelpNavigation::Refuse},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(help_navigation(c.url), c.expected);
    }
}
