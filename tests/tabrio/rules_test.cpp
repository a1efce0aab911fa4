// The store's pure input rules at their exact edges, with their exact texts.
#include "tabrio/rules.h"

#include <gtest/gtest.h>

#include <string>

using namespace varelix;
using namespace varelix::tabrio;

namespace {

// "" when the rule accepts, else the refusal's message.
std::string message_of(std::expected<void, CommandError> const& result) { return result ? "" : result.error().message; }

} // namespace

// Nothing is trimmed: a space before or after an otherwise good colour makes eight bytes and is
// refused. Both letter cases pass, while 'g' fails even at the right length.
TEST(TabrioRules, HexColoursAreExactlySevenBytes) {
    struct Case {
        std::string value;
        bool accepted;
    };
    Case const cases[] = {{"#a1B2c3", true},   {"#ABCDEF", true},   {"#abc", false},    {"a1b2c3", false},
                          {"#a1b2c3 ", false}, {" #a1b2c3", false}, {"#a1b2cg", false}, {"", false}};
    for (auto const& c : cases)
        EXPECT_EQ(validate_hex_color(c.value, "color_hex").has_value(), c.accepted) << c.value;
    EXPECT_EQ(message_of(validate_hex_color("#abc", "bg_color_hex")),
              "bg_color_hex must match ^#[0-9a-fA-F]{6}$ (got #abc)");
}

TEST(TabrioRules, DataTypesAreCaseSensitive) {
    for (auto const* type : {"text", "number", "date", "boolean", "formula"})
        EXPECT_TRUE(validate_data_type(type)) << type;
    // Case is not folded before the lookup. The message repeats the refused spelling and the whole
    // allowed list, so a new type changes this text too.
    EXPECT_EQ(message_of(validate_data_type("Text")),
              "invalid data_type 'Text' (allowed: text, number, date, boolean, formula)");
    EXPECT_FALSE(validate_data_type("bool"));
}

TEST(TabrioRules, CellMetadataReportsOnlyItsFirstFaultInOrder) {
    struct Case {
        CellMetadata metadata;
        std::string message;
    };
    // Starts from a default CellMetadata and lets the case change a few fields, so a refusal can
    // only come from the fields the case sets.
    auto with = [](auto set) {
        CellMetadata m;
        set(m);
        return m;
    };
    // The first row breaks two fields, color_id 9 and font_weight 'heavy', and expects the
    // color_id text alone. An empty font_weight is a given value, not an unset one, and is
    // refused. The last row sits on both edges, 1 and 8, and its empty message means accepted.
    Case const cases[] = {
        {with([](auto& m) { m.color_id = 9, m.font_weight = "heavy"; }), "color_id must be in 1..=8 (got 9)"},
        {with([](auto& m) { m.color_id = -3; }), "color_id must be in 1..=8 (got -3)"},
        {with([](auto& m) { m.bg_color_id = 0; }), "bg_color_id must be in 1..=8 (got 0)"},
        {with([](auto& m) { m.color_hex = "#12345"; }), "color_hex must match ^#[0-9a-fA-F]{6}$ (got #12345)"},
        {with([](auto& m) { m.bg_color_hex = "red"; }), "bg_color_hex must match ^#[0-9a-fA-F]{6}$ (got red)"},
        {with([](auto& m) { m.font_weight = ""; }), "font_weight must be normal|bold (got '')"},
        {with([](auto& m) { m.font_weight = "Bold"; }), "font_weight must be normal|bold (got 'Bold')"},
        {with([](auto& m) { m.font_style = "oblique"; }), "font_style must be normal|italic (got 'oblique')"},
        {with([](auto& m) { m.text_align = "justify"; }), "text_align must be left|center|right (got 'justify')"},
        {with([](auto& m) { m.number_format = "euro"; }),
         "number_format must be general|number|currency|percent|date (got 'euro')"},
        {with([](auto& m) { m.color_id = 1, m.bg_color_id = 8, m.color_hex = "#FFFFFF", m.number_format = "date"; }),
         ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(message_of(validate_cell_metadata(c.metadata)), c.message);
}

TEST(TabrioRules, SettingKeysAndValues) {
    EXPECT_TRUE(validate_setting_key(std::string(40, 'a')));
    EXPECT_TRUE(validate_setting_key("_"));
    // One bad key for each way to fail: too long, empty, a capital, a digit, a hyphen and a letter
    // outside a-z. They share one text, which does not quote the key.
    for (std::string bad : {std::string(41, 'a'), std::string(), std::string("Merges"), std::string("a1"),
                            std::string("a-b"), std::string("é")})
        EXPECT_EQ(message_of(validate_setting_key(bad)), "setting key must match ^[a-z_]{1,40}$") << bad;

    // Any JSON value may stand at the top, with white space around it. Numbers are judged by
    // syntax, not size: 1e999 is beyond a double and 500 nines beyond a 64-bit integer, yet both
    // pass.
    for (std::string good : std::vector<std::string>{"  {\"a\": [1, 2]}\n", "\"texte\"", "12.5e3", "true", "false",
                                                     "null", "[]", "1e999", std::string(500, '9')})
        EXPECT_TRUE(validate_setting_value(good)) << good;
    for (std::string bad : {"", "{} {}", "{\"a\":}", "nul"})
        EXPECT_TRUE(message_of(validate_setting_value(bad)).starts_with("setting value is not valid JSON: ")) << bad;
    // Columns count from 1: the closing brace is the sixth character, where a value should start.
    EXPECT_EQ(message_of(validate_setting_value("{\"a\":}")),
              "setting value is not valid JSON: unexpected character; expected a value at line 1, column 6");

    // Exactly 2 MiB passes; one byte more is refused by size, before any syntax check.
    std::string value = "\"" + std::string(MAX_SETTING_VALUE_BYTES - 2, 'x') + "\"";
    EXPECT_TRUE(validate_setting_value(value));
    value.push_back('!');
    EXPECT_EQ(message_of(validate_setting_value(value)), "setting value too large (2097153 bytes, max 2097152)");
}

TEST(TabrioRules, DeeplyNestedSettingValueIsCheckedWithoutBuildingIt) {
    // 1,048,576 opening brackets and as many closing ones fill the 2 MiB limit exactly, so size
    // does not refuse them. A checker that called itself once per level could run out of stack
    // here.
    std::string deep(MAX_SETTING_VALUE_BYTES / 2, '[');
    deep += std::string(MAX_SETTING_VALUE_BYTES / 2, ']');
    EXPECT_TRUE(validate_setting_value(deep));
}

TEST(TabrioRules, NamedRangeNames) {
    struct Case {
        std::string name;
        std::string message;
    };
    // Surrounding white space goes first, U+3000 included, which leaves the blank name empty.
    // Reserved words match whole and in either case, so 'sum' fails and '_SUM' passes. A cell
    // address needs a column up to XFD (16384) and a row from 1 to 1048576: TAX is column 20*676 +
    // 1*26 + 24 = 13570, so TAX2024 is refused, while XFE1 is free.
    Case const cases[] = {
        {"  total_2026 ", ""},
        {"SUMPRODUCT", ""},
        {"PI", ""},
        {"_SUM", ""},
        {"A0", ""},       // row 0 is no cell
        {"ABCD1", ""},    // four letters are no column
        {"XFE1", ""},     // one past the last column
        {"A1048577", ""}, // one past the last row
        {std::string(100, 'n'), ""},
        {" \u3000 ", "name must not be empty"},
        {std::string(101, 'n'), "name too long (max 100)"},
        {"2026_total", "name must start with a letter or '_' (got '2')"},
        {"été", "name must start with a letter or '_' (got 'é')"},
        {"total-2026", "name must contain only [A-Za-z0-9_] (invalid char '-')"},
        {"totalé", "name must contain only [A-Za-z0-9_] (invalid char 'é')"},
        {"sum", "name 'sum' is reserved (formula function or boolean)"},
        {"Sum", "name 'Sum' is reserved (formula function or boolean)"},
        {"TRUE", "name 'TRUE' is reserved (formula function or boolean)"},
        {"if", "name 'if' is reserved (formula function or boolean)"},
        {"A1", "name 'A1' looks like a cell address"},
        {"TAX2024", "name 'TAX2024' looks like a cell address"},
        {"sum1", "name 'sum1' looks like a cell address"},
        {"XFD1048576", "name 'XFD1048576' looks like a cell address"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(message_of(validate_named_range_name(c.name)), c.message) << c.name;
    // 51 two-byte letters are 102 bytes: refused by length before the characters.
    std::string accented;
    for (int i = 0; i < 51; ++i)
        accented += "é";
    EXPECT_EQ(message_of(validate_named_range_name(accented)), "name too long (max 100)");
}

TEST(TabrioRules, RangeReferences) {
    struct Case {
        std::string ref;
        std::string message;
    };
    // The two ends may come in reverse order and in lower case. Trimming touches the outside only,
    // so the space in 'A1 :B2' stays and is quoted back. Limits are wider than for names: six
    // letters pass, and rows run to 4294967295, the largest unsigned 32-bit number. A bad end is
    // quoted by itself, an empty one as ''. The '!' text quotes a fixed example, not the input.
    Case const cases[] = {
        {"b2:a1", ""},
        {" A1:B2 ", ""},
        {"A4294967295", ""},
        {"ZZZZZZ1", ""},
        {"A007", ""},
        {"  ", "range_ref must not be empty"},
        {"Feuille1!A1", "multi-sheet ref 'Sheet!A1' not supported V1"},
        {"A1:B2:C3", "range_ref invalid (expected 'A1' or 'A1:Z99')"},
        {"A0", "range_ref invalid cell ref 'A0'"},
        {"A4294967296", "range_ref invalid cell ref 'A4294967296'"},
        {"A+1", "range_ref invalid cell ref 'A+1'"},
        {"$A$1", "range_ref invalid cell ref '$A$1'"},
        {"A1B", "range_ref invalid cell ref 'A1B'"},
        {"A1 :B2", "range_ref invalid cell ref 'A1 '"},
        {"A1:", "range_ref invalid cell ref ''"},
        {":B2", "range_ref invalid cell ref ''"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(message_of(validate_range_ref(c.ref)), c.message) << c.ref;
}
