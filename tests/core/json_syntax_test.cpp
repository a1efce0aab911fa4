// The grammar-only reading of the syntax check, for values kept as the text received: a
// number beyond a double is valid JSON there, while every other fault is refused as for a
// deck (tests/deckaro/json_syntax_test.cpp holds the reading against the JSON reader).
#include "core/json_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using varelix::json_syntax_error;
using varelix::JsonNumbers;

TEST(JsonSyntax, NumbersOfAnySizeAreJsonWhenOnlyTheGrammarCounts) {
    std::string const big(500, '7');
    for (std::string const& number : std::vector<std::string>{"1e999", "-1e999", "1E+400", big, "-" + big,
                                                              "0." + big + "e" + big, "[1e999, {\"a\": " + big + "}]"}) {
        EXPECT_EQ(json_syntax_error(number, JsonNumbers::AnySize), std::nullopt) << number;
        EXPECT_NE(json_syntax_error(number, JsonNumbers::WithinDouble), std::nullopt) << number;
    }
    for (std::string const& bad : std::vector<std::string>{"01", "-", "1.", "1e", "+1", ".5", "1e999 1"})
        EXPECT_NE(json_syntax_error(bad, JsonNumbers::AnySize), std::nullopt) << bad;
    EXPECT_EQ(json_syntax_error("[1e999,]", JsonNumbers::AnySize), "unexpected character; expected a value at line 1, column 8");
}
