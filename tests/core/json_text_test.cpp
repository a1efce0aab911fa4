// Compact JSON text: the same bytes as the JSON library's compact dump of the same values,
// and a refusal where the library refuses (text that is not UTF-8).
#include "core/json_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

using namespace varelix;

TEST(JsonText, WritesWhatTheLibraryDumps) {
    std::vector<std::string> const texts = {
        "",
        "plain",
        "quote \" backslash \\ slash /",
        std::string("controls \b\f\n\r\t \x01\x1f\x7f end", 24),
        std::string("nul \0 inside", 12),
        "accents éàü, euro €, emoji 😀",
    };
    for (auto const& text : texts) {
        JsonText out;
        out.open_object();
        out.text("k\"ey", text);
        out.optional_text("none", std::nullopt);
        out.integer("min", std::numeric_limits<int64_t>::min());
        out.optional_integer("max", std::numeric_limits<int64_t>::max());
        out.open_array("list");
        out.integer({}, 0);
        out.text({}, text);
        out.open_object();
        out.close_object();
        out.close_array();
        out.close_object();
        ASSERT_FALSE(out.failed());
        nlohmann::ordered_json expected;
        expected["k\"ey"] = text;
        expected["none"] = nullptr;
        expected["min"] = std::numeric_limits<int64_t>::min();
        expected["max"] = std::numeric_limits<int64_t>::max();
        expected["list"] = {0, text, nlohmann::ordered_json::object()};
        EXPECT_EQ(out.take(), expected.dump()) << text;
    }
}

TEST(JsonText, RefusesWhatIsNotUtf8) {
    // A lone continuation byte, an overlong form, a surrogate, beyond U+10FFFF, a cut sequence.
    for (std::string bad : {"\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE2\x82"}) {
        JsonText out;
        out.open_array();
        out.text({}, bad);
        out.close_array();
        EXPECT_TRUE(out.failed()) << bad;
        EXPECT_THROW((void)nlohmann::json::array({bad}).dump(), nlohmann::json::type_error) << bad;
    }
}
