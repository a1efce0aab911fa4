// The input rules at their edges, with their exact texts, and the reading of stored
// exception lists.
#include "kalora/event_rules.h"
#include "kalora/utc_time.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::kalora;

namespace {

// Checks the rules for event input and the reader of stored exception lists, as two separate
// paths. For the input rules, valid() supplies an event that passes, a table row changes it, and
// validate_event_input must accept it or answer the row's text. Stored lists go through
// parse_recurrence_exceptions, whose texts differ from those of the input rules, and
// exceptions_json writes a list back as text.
EventInput valid() {
    EventInput in;
    in.title = "Réunion";
    in.starts_at = 1'000;
    in.ends_at = 2'000;
    return in;
}

// change is a plain function pointer, so the lambdas in the rows cannot capture anything.
struct RuleCase {
    char const* name;
    void (*change)(EventInput&);
    char const* message; // nullptr: accepted; a text ending in '*' is a prefix
};

} // namespace

TEST(KaloraEventRules, EachRuleAtItsEdgeWithItsText) {
    // The title is trimmed before it is measured: 1000 letters with two spaces on each side make
    // 1004 bytes and still pass. The colour abcdef1 has the seven characters of a good one, so the
    // missing sign alone refuses it. The exception 9223372036854775807 fits an int64_t but lies
    // past the last event time.
    static RuleCase const cases[] = {
        {"blank title", [](EventInput& in) { in.title = " \u00a0\t "; }, "title must not be empty"},
        {"1000 bytes", [](EventInput& in) { in.title = "  " + std::string(1000, 'a') + "  "; }, nullptr},
        {"1001 bytes", [](EventInput& in) { in.title = std::string(1001, 'a'); }, "title too long (max 1000)"},
        {"400 three-byte characters",
         [](EventInput& in) {
             // The limit counts bytes, not characters: 400 euro signs of three bytes each make
             // 1200.
             in.title.clear();
             for (int i = 0; i < 400; ++i)
                 in.title += "\u20ac";
         },
         "title too long (max 1000)"},
        {"equal times", [](EventInput& in) { in.ends_at = in.starts_at; }, nullptr},
        {"end before start", [](EventInput& in) { in.ends_at = in.starts_at - 1; }, "ends_at must be >= starts_at"},
        {"start before year 1", [](EventInput& in) { in.starts_at = min_event_time_ms - 1; },
         "starts_at must be between -62135596800000 and 253402300799999"},
        {"end after year 9999", [](EventInput& in) { in.ends_at = max_event_time_ms + 1; },
         "ends_at must be between -62135596800000 and 253402300799999"},
        {"widest times", [](EventInput& in) { in.starts_at = min_event_time_ms, in.ends_at = max_event_time_ms; },
         nullptr},
        {"colour 0", [](EventInput& in) { in.color_id = 0; }, "color_id must be in 1..=8 (got 0)"},
        {"colour 9", [](EventInput& in) { in.color_id = 9; }, "color_id must be in 1..=8 (got 9)"},
        {"colour 8", [](EventInput& in) { in.color_id = 8; }, nullptr},
        {"hex upper case", [](EventInput& in) { in.color_hex = "#ABCDEF"; }, nullptr},
        {"hex short", [](EventInput& in) { in.color_hex = "#abc"; },
         "color_hex must match ^#[0-9a-fA-F]{6}$ (got #abc)"},
        {"hex without sign", [](EventInput& in) { in.color_hex = "abcdef1"; },
         "color_hex must match ^#[0-9a-fA-F]{6}$ (got abcdef1)"},
        {"hex letter g", [](EventInput& in) { in.color_hex = "#abcdeg"; },
         "color_hex must match ^#[0-9a-fA-F]{6}$ (got #abcdeg)"},
        {"reminder 0", [](EventInput& in) { in.reminder_minutes = 0; }, nullptr},
        {"reminder negative", [](EventInput& in) { in.reminder_minutes = -1; }, "reminder_minutes must be >= 0"},
        {"reminder a century", [](EventInput& in) { in.reminder_minutes = max_reminder_minutes; }, nullptr},
        {"reminder beyond", [](EventInput& in) { in.reminder_minutes = max_reminder_minutes + 1; },
         "reminder_minutes must be <= 52596000"},
        {"metadata empty", [](EventInput& in) { in.metadata = ""; }, "metadata not valid JSON: *"},
        {"metadata null", [](EventInput& in) { in.metadata = " null "; }, nullptr},
        {"exceptions object", [](EventInput& in) { in.recurrence_exceptions = "{}"; },
         "recurrence_exceptions must be a JSON array"},
        {"exceptions not JSON", [](EventInput& in) { in.recurrence_exceptions = "[1,"; },
         "recurrence_exceptions not valid JSON: *"},
        {"exceptions empty", [](EventInput& in) { in.recurrence_exceptions = "[]"; }, nullptr},
        {"exception out of range", [](EventInput& in) { in.recurrence_exceptions = "[9223372036854775807]"; },
         "recurrence_exceptions entries must be integers between -62135596800000 and 253402300799999"},
        {"exception a string", [](EventInput& in) { in.recurrence_exceptions = "[\"1\"]"; },
         "recurrence_exceptions entries must be integers between -62135596800000 and 253402300799999"},
        {"title checked first",
         [](EventInput& in) {
             // Two rules fail at once, and the title's text must be the one that comes back.
             in.title = "";
             in.color_id = 0;
         },
         "title must not be empty"},
    };
    for (auto const& c : cases) {
        // A fresh event for each row, so no change carries over to the next.
        auto in = valid();
        c.change(in);
        auto result = validate_event_input(in);
        if (!c.message) {
            // What follows << is evaluated only when the expectation fails, so error() is not
            // called on an accepted result.
            EXPECT_TRUE(result) << c.name << ": " << result.error().message;
            continue;
        }
        // Stops the test on an accepted result, which has no error to read below.
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().kind, CommandError::Kind::InvalidInput) << c.name;
        std::string expected = c.message;
        // The text up to the star must match; what follows it in the real message is not compared.
        if (expected.ends_with('*'))
            EXPECT_TRUE(result.error().message.starts_with(expected.substr(0, expected.size() - 1)))
                << c.name << ": " << result.error().message;
        else
            EXPECT_EQ(result.error().message, expected) << c.name;
    }
}

TEST(KaloraEventRules, StoredExceptionListsAreReadOrRefusedWithTheirTexts) {
    // No list and a blank one both read as an empty list, not as an error.
    EXPECT_EQ(parse_recurrence_exceptions(std::nullopt).value(), std::vector<int64_t>{});
    EXPECT_EQ(parse_recurrence_exceptions(" \n ").value(), std::vector<int64_t>{});
    // The reader keeps the stored order and the duplicates; it neither sorts nor merges.
    EXPECT_EQ(parse_recurrence_exceptions("[900,100,100]").value(), (std::vector<int64_t>{900, 100, 100}));
    // 18446744073709551615 is 2^64 - 1, a whole number too big for int64_t, so it is refused with
    // the same text as 1.5 and null.
    struct Case {
        char const* text;
        char const* message;
    } const refused[] = {
        {"[1,", "recurrence_exceptions JSON: "},
        {"{\"a\":1}", "recurrence_exceptions must be JSON array"},
        {"[1.5]", "recurrence_exceptions entries must be i64"},
        {"[18446744073709551615]", "recurrence_exceptions entries must be i64"},
        {"[null]", "recurrence_exceptions entries must be i64"},
    };
    for (auto const& c : refused) {
        auto result = parse_recurrence_exceptions(std::string(c.text));
        ASSERT_FALSE(result) << c.text;
        EXPECT_TRUE(result.error().message.starts_with(c.message)) << c.text << ": " << result.error().message;
    }
    // The written form is compact, with no space after the commas.
    EXPECT_EQ(exceptions_json({100, 250, 900}), "[100,250,900]");
}
