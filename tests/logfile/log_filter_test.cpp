// Filter directives from the environment variable.
#include "logfile/log_filter.h"

#include <gtest/gtest.h>

using namespace varelix::log;

// A directive also covers targets below its own: "varelix_desktop_lib=off" silences
// "varelix_desktop_lib::logfile", while "Gtk" falls back to the bare "info". It does not reach
// upwards: trace for "::storage" leaves the parent at "warn", so an Info record there is held
// back.
TEST(LogFilter, EnvironmentValueCases) {
    struct Case {
        char const* value; // nullptr: unset
        Level level;
        char const* target;
        bool passes;
    } const cases[] = {
        {nullptr, Level::Info, "varelix_desktop_lib", true},
        {nullptr, Level::Debug, "varelix_desktop_lib", false},
        {"not a [directive", Level::Info, "x", true},   // unparsable -> info
        {"not a [directive", Level::Debug, "x", false},
        {"\xff\xfe", Level::Info, "x", true},            // not UTF-8 -> info
        {"", Level::Error, "varelix_desktop_lib", false}, // set but empty: nothing passes
        {",,", Level::Error, "x", false},
        {"debug", Level::Debug, "anything", true},
        {"warn,varelix_desktop_lib::storage=trace", Level::Trace, "varelix_desktop_lib::storage", true},
        {"warn,varelix_desktop_lib::storage=trace", Level::Info, "varelix_desktop_lib", false},
        {"info,varelix_desktop_lib=off", Level::Error, "varelix_desktop_lib::logfile", false},
        {"info,varelix_desktop_lib=off", Level::Info, "Gtk", true},
        {"varelix_desktop_lib", Level::Trace, "varelix_desktop_lib", true}, // a bare target means everything
        {"INFO", Level::Info, "x", true},
    };
    // An unset value and an unusable one both end at the info level, whereas an empty one blocks
    // even errors.
    for (auto const& c : cases) {
        auto filter = LogFilter::from_environment_value(c.value);
        // The null value is replaced by a text for the message, since a null char pointer must not
        // be streamed.
        EXPECT_EQ(filter.enabled(c.level, c.target), c.passes)
            << (c.value ? c.value : "<unset>") << " / " << c.target;
    }
}

// The highest level comes from any directive, whatever its target: "a=trace" outweighs the general
// "warn". An empty text parses successfully but has no directive and so no highest level, while an
// unknown level name makes the parse itself fail.
TEST(LogFilter, MaxLevelIsTheMostVerboseDirective) {
    EXPECT_EQ(LogFilter::parse("warn,a=trace")->max_level(), Level::Trace);
    EXPECT_FALSE(LogFilter::parse("")->max_level());
    EXPECT_FALSE(LogFilter::parse("a=bogus"));
}
