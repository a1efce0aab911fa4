// Reading the data of IMAP responses: the parenthesised values of FETCH items (atoms,
// quoted strings, literals, NIL, lists) and the sequence-number prefix of untagged data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::postiva {

struct ImapNode {
    enum class Kind { Nil, Text, List };
    Kind kind = Kind::Nil;
    std::string text;            // atom or string content
    std::vector<ImapNode> items; // list members
};

// The attributes of one "<n> FETCH (...)" response as name/value pairs, names upper-cased;
// nullopt when the response is no FETCH or cannot be read.
struct FetchAttribute {
    std::string name;
    ImapNode value;
};
[[nodiscard]] std::optional<std::vector<FetchAttribute>> parse_fetch(std::string_view untagged);

// The kind of an untagged response, upper-cased: the word after its number ("EXISTS" of
// "3 EXISTS") or its first word ("OK", "CAPABILITY"); nullopt when it reads as neither.
[[nodiscard]] std::optional<std::string> untagged_kind(std::string_view untagged);

// n of "<n> EXISTS", or nullopt.
[[nodiscard]] std::optional<uint32_t> parse_exists(std::string_view untagged);

// The byte count of a line that ends by announcing a literal ("{123}" or "{123+}" before
// CRLF), or nullopt.
[[nodiscard]] std::optional<uint64_t> announced_literal(std::string_view line);

} // namespace varelix::postiva
