// The grammar-only check of a JSON text: what the library would refuse for the size of a
// number passes, and every fault is placed by line and column.
#include "core/json_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using varelix::json_syntax_fault;

TEST(JsonSyntax, OneValueWithWhiteSpaceAroundIt) {
    std::string const big(500, '7');
    for (std::string const& good : std::vector<std::string>{"0", "-0", "12.5e3", "1E+2", "-1.0e-7", "1e999", "-1e999", big, "0." + big + "e" + big, "true", "false",
          "null", "\"\"", R"("a\"b\\c\/\b\f\n\r\t\u00e9\uD83D\uDE00")", "\"é😀\"", "[]", "{}", " \t\r\n[1, [2, {}]] \n",
          R"({"a": {"b": [1e999, {"c": null}]}, "a": 2})"})
        EXPECT_EQ(json_syntax_fault(good), std::nullopt) << good;
}

TEST(JsonSyntax, FaultsArePlacedByLineAndColumn) {
    struct Case {
        std::string text;
        std::string fault;
    } const cases[] = {
        {"", "parse error at line 1, column 1: unexpected end of input"},
        {"   ", "parse error at line 1, column 4: unexpected end of input"},
        {R"({"a":})", "parse error at line 1, column 6: unexpected '}'"},
        {"{} {}", "parse error at line 1, column 4: unexpected content after the value"},
        {"[1,\n 2,\n ]", "parse error at line 3, column 2: unexpected ']'"},
        {"nul", "parse error at line 1, column 4: invalid literal"},
        {"01", "parse error at line 1, column 2: unexpected content after the value"},
        {"-", "parse error at line 1, column 2: invalid number"},
        {"1.", "parse error at line 1, column 3: invalid number: a digit must follow the decimal point"},
        {"1e+", "parse error at line 1, column 4: invalid number: a digit must follow the exponent"},
        {"[1 2]", "parse error at line 1, column 4: unexpected '2'"},
        {R"({"a" 1})", "parse error at line 1, column 6: unexpected '1'"},
        {"{1:2}", "parse error at line 1, column 2: unexpected '1'"},
        {R"({"a":1,})", "parse error at line 1, column 8: unexpected '}'"},
        {"\"a\nb\"", "parse error at line 1, column 3: control character in a string must be escaped"},
        {R"("\x")", "parse error at line 1, column 3: invalid escape in a string"},
        {R"("\u12G4")", "parse error at line 1, column 6: \\u must be followed by four hexadecimal digits"},
        {"\"abc", "parse error at line 1, column 5: unterminated string"},
        {"\"\xC3\"", "parse error at line 1, column 2: invalid UTF-8 in a string"},
        {"\"\xED\xA0\x80\"", "parse error at line 1, column 2: invalid UTF-8 in a string"},
        {"'a'", "parse error at line 1, column 1: unexpected '''"},
        {std::string("\x01", 1), "parse error at line 1, column 1: unexpected byte 0x01"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(json_syntax_fault(c.text), c.fault) << c.text;
}

TEST(JsonSyntax, DepthCostsNoStack) {
    std::size_t const depth = 2'000'000;
    EXPECT_EQ(json_syntax_fault(std::string(depth, '[') + std::string(depth, ']')), std::nullopt);
    std::string objects;
    for (std::size_t i = 0; i < depth / 8; ++i)
        objects += R"({"a":)";
    objects += "1" + std::string(depth / 8, '}');
    EXPECT_EQ(json_syntax_fault(objects), std::nullopt);
    EXPECT_NE(json_syntax_fault(std::string(depth, '[') + std::string(depth - 1, ']')), std::nullopt);
}
