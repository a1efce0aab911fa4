// The fast walk of a stored JSON text: the events the library's own walk gives, or none
// at all when it refuses the text, which the library then reads for its reason.
#include "tabrio/strict_json.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

using namespace varelix::tabrio;

namespace {

// The tests compare walk_fast with nlohmann's sax_parse by letting both report to a RecordedWalk,
// which turns each callback into a line of text in events. Two walks agree when their lists match
// in content and order, and since a number's line names its type, int, uint or float, the choice
// of type is compared too. A text that walk_fast accepts must give the library's list; one that it
// refuses must give an empty list.
class RecordedWalk : public JsonWalk {
public:
    std::vector<std::string> events;

    bool null() override { return add("null"); }
    bool boolean(bool value) override { return add(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return add(fmt::format("int {}", value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(fmt::format("uint {}", value)); }
    // The fast walk gives no text for such a number.
    bool number_float(number_float_t value, string_t const&) override { return add(fmt::format("float {}", value)); }
    bool string(string_t& value) override { return add("string " + value); }
    bool start_object(std::size_t) override { return add("{"); }
    // The key is recorded first, then "stop" returns false to end the walk. In the text with
    // "stop":1 both lists must end at "key stop", without the 1 or "after".
    bool key(string_t& key) override { return add("key " + key) && key != "stop"; }
    bool end_object() override { return add("}"); }
    bool start_array(std::size_t) override { return add("["); }
    bool end_array() override { return add("]"); }

private:
    bool add(std::string event) {
        events.push_back(std::move(event));
        return true;
    }
};

std::vector<std::string> library_events(std::string const& text) {
    RecordedWalk walk;
    // The result is ignored, since a walk ended by the key "stop" also returns false.
    nlohmann::json::sax_parse(text.begin(), text.end(), &walk);
    return walk.events;
}

} // namespace

TEST(StrictJsonFastWalk, GivesTheLibrarysEventsInTheirOrder) {
    for (std::string const& text : std::vector<std::string>{
             R"({"a":[1,-2,{"b":null,"c":[]},{}],"a":true,"d":false})",
             R"( [ "é\u00e9\ud83d\ude00\n\"\\\/", "", "a\u0000b" ] )",
             "[0,9223372036854775807,-9223372036854775808,18446744073709551615]",
             "[1.5,-0.25,1e3,2E-2,-0.0,123456789012345678.5]",
             R"({"x":{"y":{"z":[[["deep"]]]}},"stop":1,"after":2})",
             "\"seul\"",
             "-7",
         }) {
        RecordedWalk fast;
        // True means that the text was accepted, not that it was delivered to the end: it is also
        // expected when "stop" ends the walk early.
        ASSERT_TRUE(walk_fast(text, fast)) << text;
        EXPECT_EQ(fast.events, library_events(text)) << text;
    }
}

TEST(StrictJsonFastWalk, RefusesWhatTheLibraryMustExplainWithoutAnEvent) {
    for (std::string const& text : std::vector<std::string>{
             std::string("[1,]"),
             std::string("{\"a\":1 \"b\":2}"),
             std::string("[1] x"),
             std::string(""),
             std::string("\"\\ud800\""),
             std::string("[18446744073709551616]"),
             std::string("[1e999]"),
             std::string("\"a\tb\""),
             std::string("[\"\xff\"]"),
             std::string("[\"a\"") + std::string(5000, ' '),
         }) {
        RecordedWalk fast;
        EXPECT_FALSE(walk_fast(text, fast)) << text;
        // "[1,]" starts well and fails only at its third step, yet not even "[" may be reported.
        // The text therefore has to be checked to its end before the first event goes out.
        EXPECT_TRUE(fast.events.empty()) << text;
    }
}
