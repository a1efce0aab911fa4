// The syntax check of deck and overlay texts against the JSON reader that later takes a
// deck apart: every text the check accepts must be readable, and every text it refuses
// must be unreadable, or a stored deck could not be versioned.
#include "core/json_syntax.h"
#include "version_model/blob_refs.h"

#include <gtest/gtest.h>

using varelix::parse_json;
using varelix::JsonNumbers;

namespace {

std::optional<std::string> json_syntax_error(std::string_view text) {
    return varelix::json_syntax_error(text, JsonNumbers::WithinDouble);
}

} // namespace

TEST(DeckaroJsonSyntax, AgreesWithTheReaderOnTrickyTexts) {
    char const* const texts[] = {
        "", " ", "{}", " {} ", "[]", "null", "42", "-0", "0.5e-3", "1E+5",
        "[1,]", "{,}", "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "[1 2]", "{}{}", "[", "{\"a\":", "]",
        "01", "-", "1.", ".5", "1e", "+1", "1e400", "-1e400", "123456789012345678901234567890",
        "tru", "truex", "nul", "[true,false,null]",
        "\"\\u00e9\"", "\"\\ud83d\\ude00\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83dx\"", "\"\\u12\"",
        "\"\\x\"", "\"a\tb\"", "\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"", "\"unterminated",
        "\"\xC3\xA9\"", "\"\xC3\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xC0\xAF\"", "\"\xF0\x9F\x98\x80\"",
        "{\"a\":{\"b\":[1,{\"c\":null}],\"d\":\"\"}}", "[[[]],[{}]]",
    };
    for (std::string_view text : texts)
        EXPECT_EQ(json_syntax_error(text).has_value(), !parse_json(text).has_value()) << text;
}

TEST(DeckaroJsonSyntax, RefusalsNameTheirPlaceAndDepthCostsNoStack) {
    EXPECT_EQ(json_syntax_error("{\n  \"a\": ,\n}"), "unexpected character; expected a value at line 2, column 8");
    EXPECT_EQ(json_syntax_error("{} {}"), "unexpected content after the JSON value at line 1, column 4");
    // Only JSON white space may surround the value: a byte-order mark is refused.
    EXPECT_TRUE(json_syntax_error("\xEF\xBB\xBF{}").has_value());

    size_t const depth = 5'000'000;
    std::string nested = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_FALSE(json_syntax_error(nested).has_value());
    nested.pop_back();
    EXPECT_EQ(json_syntax_error(nested), "unexpected end of input at line 1, column 10000000");
}
