// Input rules of documents: limits at their exact edges and the texts the user sees.
#include "scriva/document_rules.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::scriva;

namespace {

// Turns success into "ok" and failure into its message, so that accepted and refused values can
// share one comparison.
std::string error_text(std::expected<void, CommandError> const& result) {
    return result ? std::string("ok") : result.error().message;
}

} // namespace

TEST(DocumentRules, TitleIsTrimmedOfUnicodeWhiteSpaceAndLimitedTo500Bytes) {
    struct Case {
        std::string title;
        std::string want; // the stored title, or the error text
    };
    std::string five_hundred(500, 'a');
    // 251 letters of two bytes make 502 bytes, so the limit of 500 is shown to count bytes and not
    // characters.
    std::string two_byte_251;
    for (int i = 0; i < 251; ++i)
        two_byte_251 += "é";
    // Trimming comes before the length check: 500 letters with a space on either side are 502
    // bytes as typed, yet they pass and are stored as 500.
    Case const cases[] = {
        {"  Plan  ", "Plan"},
        {"\u00a0\u3000Plan\u2029", "Plan"},
        {"   ", "title must not be empty"},
        {"\u00a0", "title must not be empty"},
        {" " + five_hundred + " ", five_hundred},
        {five_hundred + "a", "title too long (max 500)"},
        {two_byte_251, "title too long (max 500)"},
    };
    for (auto const& c : cases) {
        auto title = checked_title(c.title);
        EXPECT_EQ(title ? *title : title.error().message, c.want) << c.title.substr(0, 20);
        // The kind is read only on failure, because a result that holds a title has no error to
        // look at.
        if (!title) {
            EXPECT_EQ(title.error().kind, CommandError::Kind::InvalidInput);
        }
    }
}

TEST(DocumentRules, ContentSizesAcceptTheLimitAndRoundTheFrenchMessageUp) {
    std::string at_limit(max_content_json_bytes, 'x');
    EXPECT_EQ(error_text(check_content_json(at_limit)), "ok");
    // One byte over the limit must read as 65 Mo. Rounding down would tell the user that 64 is
    // more than the maximum of 64.
    at_limit.push_back('x');
    EXPECT_EQ(error_text(check_content_json(at_limit)),
              "Document trop volumineux (65 Mo, maximum 64 Mo) : réduisez la taille ou le nombre des images.");
    std::string text(max_content_text_bytes, 't');
    EXPECT_EQ(error_text(check_content_text(text)), "ok");
    // The text limit is 5 * 1024 * 1024 = 5242880 bytes, and that size itself was accepted just
    // above.
    text.push_back('t');
    EXPECT_EQ(error_text(check_content_text(text)), "content_text too large (max 5242880 bytes)");
}

TEST(DocumentRules, ColoursAreCheckedWithTheirTexts) {
    struct IdCase {
        int64_t value;
        std::string want;
    };
    // Both ends of the range, 1 and 8, are accepted, and their outer neighbours 0 and 9 are
    // refused.
    for (auto const& c : {IdCase{1, "ok"}, IdCase{8, "ok"}, IdCase{0, "color_id must be in 1..=8 (got 0)"},
                          IdCase{9, "color_id must be in 1..=8 (got 9)"},
                          IdCase{-3, "color_id must be in 1..=8 (got -3)"}})
        EXPECT_EQ(error_text(check_color_id(c.value)), c.want);
    for (std::string_view good : {"#abcdef", "#AbCdEf", "#012345"})
        EXPECT_EQ(error_text(check_color_hex(good)), "ok") << good;
    // In turn: a letter that is not hexadecimal, no leading #, seven digits, three digits,
    // nothing. The message repeats the value, so the empty one ends in "(got )".
    for (std::string_view bad : {"#abcdeg", "abcdef", "#abcdef0", "#abc", ""})
        EXPECT_EQ(error_text(check_color_hex(bad)),
                  "color_hex must match ^#[0-9a-fA-F]{6}$ (got " + std::string(bad) + ")");
}
