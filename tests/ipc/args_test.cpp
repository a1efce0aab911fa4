// The argument reader: presence rules and the reasons of the invalid-args text, exactly.
#include "ipc/args.h"

#include <gtest/gtest.h>

#include <functional>

using namespace varelix;
using Json = nlohmann::json;

namespace {

// The expected texts below spell this name out in full, so changing it means changing `invalid`
// and the literal texts with it.
constexpr std::string_view CMD = "cmd_test_read";

// Reads `key` from `payload` with one reader and renders the result for comparison: the
// value as JSON ("absent" for nullopt) or the error text.
using Reader = std::function<std::string(Args const&, std::string_view)>;

// Serves the readers that must find a value. The overload further down is more specialized, so the
// compiler picks it by itself when the reader yields an optional.
template <typename T>
std::string render(std::expected<T, ArgError> const& result) {
    if (!result)
        return "error: " + result.error().text;
    // Dumping as JSON keeps types apart in the comparison: the text 5 renders with quotes, the
    // number 5 without, and the text a"b comes out as "a\"b".
    return Json(*result).dump();
}

// Without this overload an optional would go to the general one, which has no way to say "absent".
template <typename T>
std::string render(std::expected<std::optional<T>, ArgError> const& result) {
    if (!result)
        return "error: " + result.error().text;
    // Two layers are unwrapped here: the first star opens the expected, the second the optional.
    // The bare word absent cannot be confused with a text of that content, which would render in
    // quotes.
    return *result ? Json(**result).dump() : "absent";
}

// Each reader wraps one member of Args behind the same signature, so a row of the case table can
// pick its reader as plain data.
Reader const text = [](Args const& a, std::string_view k) { return render(a.text(k)); };
Reader const boolean = [](Args const& a, std::string_view k) { return render(a.boolean(k)); };
Reader const int64 = [](Args const& a, std::string_view k) { return render(a.int64(k)); };
Reader const uint32 = [](Args const& a, std::string_view k) { return render(a.uint32(k)); };
Reader const uint64 = [](Args const& a, std::string_view k) { return render(a.uint64(k)); };
Reader const text_list = [](Args const& a, std::string_view k) { return render(a.text_list(k)); };
Reader const value = [](Args const& a, std::string_view k) { return render(a.value(k)); };
Reader const optional_text = [](Args const& a, std::string_view k) { return render(a.optional_text(k)); };
Reader const optional_uint64 = [](Args const& a, std::string_view k) { return render(a.optional_uint64(k)); };
Reader const optional_value = [](Args const& a, std::string_view k) { return render(a.optional_value(k)); };

// Adds the fixed head that every argument error starts with, so a case states only its reason. The
// key is fixed to `id`, the one key the case loop asks for.
std::string invalid(std::string_view reason) {
    return "error: invalid args `id` for command `cmd_test_read`: " + std::string(reason);
}

} // namespace

TEST(Args, ReadsEachTypeOrAnswersTheExactText) {
    // A binary value as the whole payload, which is not the same as a JSON array of numbers. It is
    // the one payload without keys that makes even an optional reader fail; an array or a string
    // just counts as absent.
    Json const bytes = Json::binary({1, 2, 3});
    std::string const missing = invalid("command cmd_test_read missing required key id");
    std::string const bytes_text =
        invalid("command cmd_test_read expected a value for key id but the IPC call used a bytes payload");
    struct Case {
        char const* name;
        Reader const& reader;
        // Nested braces become an object when each inner list is a pair starting with a string. So
        // {{"id", {"a", "b"}}} is an object whose `id` holds the array ["a","b"].
        Json payload;
        // The complete rendered result, compared byte for byte. Limits are tested from both sides:
        // 4294967295 is read as u32, while 4294967296 must give "invalid value". A number of the
        // wrong kind, such as 2.0 for u64, gives "invalid type" instead.
        std::string want;
    } const cases[] = {
        {"text", text, {{"id", "a\"b"}}, R"("a\"b")"},
        {"empty text is a text", text, {{"id", ""}}, R"("")"},
        {"missing key", text, {{"other", "x"}}, missing},
        {"key names are case-sensitive", text, {{"Id", "x"}}, missing},
        {"payload is an array", text, Json::array({"id"}), missing},
        {"payload is a string", text, "id", missing},
        {"payload is null", text, nullptr, missing},
        {"bytes payload", text, bytes, bytes_text},
        {"required null", text, {{"id", nullptr}}, invalid("invalid type: null, expected a string")},
        {"number for text", text, {{"id", 5}}, invalid("invalid type: integer `5`, expected a string")},
        {"map for text", text, {{"id", Json::object()}}, invalid("invalid type: map, expected a string")},
        {"boolean", boolean, {{"id", false}}, "false"},
        {"text for boolean", boolean, {{"id", "true"}}, invalid(R"(invalid type: string "true", expected a boolean)")},
        {"negative i64", int64, {{"id", -9223372036854775807LL - 1}}, "-9223372036854775808"},
        {"i64 overflow", int64, {{"id", 9223372036854775808ULL}},
         invalid("invalid value: integer `9223372036854775808`, expected i64")},
        {"fraction for i64", int64, {{"id", 1.5}}, invalid("invalid type: floating point `1.5`, expected i64")},
        {"u32 top", uint32, {{"id", 4294967295ULL}}, "4294967295"},
        {"u32 overflow", uint32, {{"id", 4294967296ULL}}, invalid("invalid value: integer `4294967296`, expected u32")},
        {"negative u32", uint32, {{"id", -1}}, invalid("invalid value: integer `-1`, expected u32")},
        {"u64 top", uint64, {{"id", 18446744073709551615ULL}}, "18446744073709551615"},
        {"negative u64", uint64, {{"id", -3}}, invalid("invalid value: integer `-3`, expected u64")},
        {"whole float for u64", uint64, {{"id", 2.0}}, invalid("invalid type: floating point `2.0`, expected u64")},
        {"text list", text_list, {{"id", {"a", "b"}}}, R"(["a","b"])"},
        {"list with a number", text_list, {{"id", {"a", 1}}}, invalid("invalid type: integer `1`, expected a string")},
        {"text for list", text_list, {{"id", "a"}}, invalid(R"(invalid type: string "a", expected a sequence)")},
        {"value keeps any JSON", value, {{"id", {{"kind", "mail"}}}}, R"({"kind":"mail"})"},
        {"value missing", value, Json::object(), missing},
        {"optional present", optional_text, {{"id", "x"}}, R"("x")"},
        {"optional missing", optional_text, Json::object(), "absent"},
        {"optional null", optional_text, {{"id", nullptr}}, "absent"},
        {"optional in an array payload", optional_text, Json::array({1}), "absent"},
        {"optional in a string payload", optional_text, "x", "absent"},
        {"optional in a bytes payload", optional_text, bytes, bytes_text},
        {"optional of a wrong type", optional_text, {{"id", true}},
         invalid("invalid type: boolean `true`, expected a string")},
        {"optional u64 negative", optional_uint64, {{"id", -1}}, invalid("invalid value: integer `-1`, expected u64")},
        {"optional value null", optional_value, {{"id", nullptr}}, "absent"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case name
    // tells which row failed.
    for (auto const& c : cases) {
        Args args(CMD, c.payload);
        EXPECT_EQ(c.reader(args, "id"), c.want) << c.name;
    }
}

TEST(Args, ModulesWordTheirOwnReasonsInTheSameText) {
    Json payload = {{"link", 7}};
    Args args(CMD, payload);
    // The caller passes the offending value and only the expected phrase; the words "integer `7`"
    // are worked out from the value itself.
    EXPECT_EQ(args.invalid_type("link", payload["link"], "struct Link").text,
              "invalid args `link` for command `cmd_test_read`: invalid type: integer `7`, expected struct Link");
    // Here the reason is taken as it stands after the common head, for failures that are not about
    // a JSON type.
    EXPECT_EQ(args.invalid("link", "unknown variant `fax`").text,
              "invalid args `link` for command `cmd_test_read`: unknown variant `fax`");
}
