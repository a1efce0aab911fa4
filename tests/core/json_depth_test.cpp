// Nesting measured on the text: strings and their escapes are skipped, and the first level
// past the limit is enough.
#include "core/json_depth.h"

#include <gtest/gtest.h>

#include <string>

using namespace varelix;

TEST(JsonDepth, CountsArraysAndObjectsOutsideStrings) {
    struct Case {
        std::string text;
        bool too_deep; // with a limit of 3
    } const cases[] = {
        {"[[[1]]]", false},
        {"[[[[1]]]]", true},
        {R"({"a":{"b":{"c":1}}})", false},
        {R"({"a":{"b":{"c":{}}}})", true},
        {R"(["[[[[", "{{{{"])", false},
        {R"(["\"[[[[", "\\", [[1]]])", false},
        {R"(["\\"[[[[)", true}, // the string ended before the brackets
        {"[][][][][][]", false},
        {"]]]][[[", false},
        {std::string(400'000, '[') + std::string(400'000, ']'), true},
    };
    for (auto const& c : cases)
        EXPECT_EQ(json_nesting_exceeds(c.text, 3), c.too_deep) << c.text.substr(0, 40);
    EXPECT_FALSE(json_nesting_exceeds(std::string(MAX_JSON_NESTING, '[')));
    EXPECT_TRUE(json_nesting_exceeds(std::string(MAX_JSON_NESTING + 1, '[')));
}
