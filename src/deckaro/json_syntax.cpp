// A SAX pass that keeps nothing: the parser itself is iterative and the handler only
// records the first error.
#include "deckaro/json_syntax.h"

#include <nlohmann/json.hpp>

namespace varelix::deckaro {

namespace {

// Accepts every event the reader reports, so only the reader's own complaints can fail a text.
// parse_error keeps the message, and json_syntax_error hands it back, with an empty optional
// meaning that the whole text parsed.
struct SyntaxOnly {
    std::optional<std::string> error;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(nlohmann::json::number_integer_t) { return true; }
    bool number_unsigned(nlohmann::json::number_unsigned_t) { return true; }
    bool number_float(nlohmann::json::number_float_t, std::string const&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(nlohmann::json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    // Returning false ends the parse at this point, so the stored message is not overwritten by a
    // later one.
    bool parse_error(std::size_t, std::string const&, nlohmann::json::exception const& failure) {
        error = failure.what();
        return false;
    }
};

} // namespace

std::optional<std::string> json_syntax_error(std::string_view text) {
    SyntaxOnly handler;
    // The final true is strict mode: `{} x` fails on the text left after the value. The returned
    // bool is not needed, since a failure has already filled handler.error.
    nlohmann::json::sax_parse(text, &handler, nlohmann::json::input_format_t::json, true);
    return handler.error;
}

} // namespace varelix::deckaro
