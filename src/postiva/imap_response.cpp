// A small recursive reader of IMAP values; the depth of nested lists is bounded so that a
// hostile server cannot exhaust the stack.
#include "postiva/imap_response.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace varelix::postiva {

namespace {

// Turns the text of untagged IMAP responses into typed data. untagged_kind and numbered_kind find
// the word that tells what a response is; parse_fetch then lets ValueReader build a tree of nodes
// from the parenthesised part and pairs the members into attributes. announced_literal looks at a
// single line and tells the session how many raw bytes follow it, so it and ValueReader's
// literal() must agree on the "{n}" form. Bad input gives an empty optional instead of a partial
// result.
constexpr size_t max_list_depth = 64;

// Walks one cursor, m_at, over the text. After a failure the cursor stays where it stopped, so the
// reader is to be given up rather than used again.
class ValueReader {
public:
    explicit ValueReader(std::string_view text) : m_text(text) {}

    // The first byte after any spaces picks the reader. Each one leaves the cursor just behind its
    // value, which is what lets members_until_close call this in a loop. Only lists use the depth.
    std::optional<ImapNode> value(size_t depth = 0) {
        skip_spaces();
        if (m_at >= m_text.size())
            return std::nullopt;
        char const first = m_text[m_at];
        if (first == '(')
            return list(depth);
        if (first == '"')
            return quoted();
        if (first == '{')
            return literal();
        return atom();
    }

    // Expects the opening parenthesis to be consumed already, by list() or by expect() in
    // parse_fetch, and consumes the closing one itself.
    std::optional<std::vector<ImapNode>> members_until_close(size_t depth) {
        // parse_fetch starts at depth 1 and every list adds 1, so 64 levels pass and the 65th is
        // refused.
        if (depth > max_list_depth)
            return std::nullopt;
        std::vector<ImapNode> items;
        while (true) {
            skip_spaces();
            // Text that ends before the ")" is a failure, so a cut-off response is not taken for a
            // shorter list.
            if (m_at >= m_text.size())
                return std::nullopt;
            if (m_text[m_at] == ')') {
                ++m_at;
                return items;
            }
            auto item = value(depth);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
    }

    // Moves past the wanted byte only on a match, though leading spaces are skipped in both cases.
    bool expect(char wanted) {
        skip_spaces();
        if (m_at < m_text.size() && m_text[m_at] == wanted) {
            ++m_at;
            return true;
        }
        return false;
    }

private:
    void skip_spaces() {
        // Line ends count as spaces because a response that spans several lines keeps them inside
        // its text.
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\r' || m_text[m_at] == '\n'))
            ++m_at;
    }

    std::optional<ImapNode> list(size_t depth) {
        ++m_at;
        auto items = members_until_close(depth + 1);
        if (!items)
            return std::nullopt;
        return ImapNode{ImapNode::Kind::List, {}, std::move(*items)};
    }

    std::optional<ImapNode> quoted() {
        ++m_at;
        std::string text;
        while (m_at < m_text.size()) {
            char const c = m_text[m_at++];
            if (c == '"')
                return ImapNode{ImapNode::Kind::Text, std::move(text), {}};
            // A backslash makes the next byte plain text, so an escaped quote does not end the
            // string.
            if (c == '\\' && m_at < m_text.size())
                text.push_back(m_text[m_at++]);
            else
                text.push_back(c);
        }
        return std::nullopt;
    }

    // Reads "{n}", a line end and n raw bytes. For "{5}\r\nhello" the brace closes at 2, the
    // content starts at 5, and the cursor ends at 10. The content is copied as it is, so quotes
    // and parentheses in it have no meaning.
    std::optional<ImapNode> literal() {
        auto const close = m_text.find('}', m_at);
        if (close == std::string_view::npos)
            return std::nullopt;
        uint64_t count = 0;
        auto digits = m_text.substr(m_at + 1, close - m_at - 1);
        // "{5+}" is the non-synchronizing form of a literal and has the same length as "{5}".
        if (!digits.empty() && digits.back() == '+')
            digits.remove_suffix(1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        if (error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        size_t start = close + 1;
        if (m_text.substr(start, 2) == "\r\n")
            start += 2;
        else if (m_text.substr(start, 1) == "\n")
            start += 1;
        // Compares with what is left instead of adding start and count, as that sum could overflow
        // for a huge count. It also keeps the cursor within the text.
        if (count > m_text.size() - std::min(start, m_text.size()))
            return std::nullopt;
        m_at = start + count;
        return ImapNode{ImapNode::Kind::Text, std::string(m_text.substr(start, count)), {}};
    }

    // Atoms may hold a bracketed section ("BODY[HEADER.FIELDS (FROM)]") with spaces inside.
    std::optional<ImapNode> atom() {
        size_t const start = m_at;
        while (m_at < m_text.size()) {
            char const c = m_text[m_at];
            if (c == '[') {
                auto const close = m_text.find(']', m_at);
                if (close == std::string_view::npos)
                    return std::nullopt;
                // Jumps behind the bracket, so the delimiters inside it do not end the atom and
                // text after it, as in "BODY[]<0>", still belongs to it.
                m_at = close + 1;
                continue;
            }
            if (c == ' ' || c == '(' || c == ')' || c == '\r' || c == '\n' || c == '"' || c == '{')
                break;
            ++m_at;
        }
        if (m_at == start)
            return std::nullopt;
        std::string text(m_text.substr(start, m_at - start));
        std::string upper = text;
        std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return std::toupper(c); });
        // NIL counts in any letter case and gives a default node. A quoted "NIL" does not come
        // through here and stays text.
        if (upper == "NIL")
            return ImapNode{};
        return ImapNode{ImapNode::Kind::Text, std::move(text), {}};
    }

    // Only a view: the response text must outlive the reader. The nodes hold their own copies.
    std::string_view m_text;
    size_t m_at = 0;
};

std::string upper_ascii(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The word after the leading number: "3 FETCH (...)" gives "FETCH" and the rest.
std::optional<std::pair<std::string, std::string_view>> numbered_kind(std::string_view untagged) {
    auto const space = untagged.find(' ');
    if (space == std::string_view::npos || space == 0)
        return std::nullopt;
    // "12x FETCH" is refused: every byte before the space must be a digit. The size of the number
    // is not checked here but in parse_exists.
    if (!std::ranges::all_of(untagged.substr(0, space), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    auto rest = untagged.substr(space + 1);
    auto const end = rest.find_first_of(" \r\n");
    return std::pair{upper_ascii(std::string(rest.substr(0, end))),
                     end == std::string_view::npos ? std::string_view{} : rest.substr(end)};
}

} // namespace

// Gives the kind in upper case, with or without a leading number: both "172 EXISTS" and "exists"
// yield "EXISTS". A word with anything but letters has no readable kind.
std::optional<std::string> untagged_kind(std::string_view untagged) {
    auto const is_letter = [](unsigned char c) { return std::isalpha(c) != 0; };
    std::string_view word = untagged;
    if (!untagged.empty() && std::isdigit(static_cast<unsigned char>(untagged.front()))) {
        auto kind = numbered_kind(untagged);
        if (!kind)
            return std::nullopt;
        // The space is certain to be there, because numbered_kind has just succeeded and requires
        // one.
        word = untagged.substr(untagged.find(' ') + 1);
    }
    auto const end = std::min(word.find_first_of(" \r\n"), word.size());
    if (end == 0 || !std::ranges::all_of(word.substr(0, end), is_letter))
        return std::nullopt;
    return upper_ascii(std::string(word.substr(0, end)));
}

std::optional<std::vector<FetchAttribute>> parse_fetch(std::string_view untagged) {
    auto kind = numbered_kind(untagged);
    if (!kind || kind->first != "FETCH")
        return std::nullopt;
    ValueReader reader(kind->second);
    if (!reader.expect('('))
        return std::nullopt;
    auto members = reader.members_until_close(1);
    // Members come as name and value in turn, so an odd count means one is missing. "(UID 7 FLAGS
    // (\Seen))" has four members and gives two attributes, UID with a text and FLAGS with a list.
    if (!members || members->size() % 2 != 0)
        return std::nullopt;
    std::vector<FetchAttribute> attributes;
    for (size_t i = 0; i < members->size(); i += 2) {
        if ((*members)[i].kind != ImapNode::Kind::Text)
            return std::nullopt;
        // Names are put in upper case so that they compare the same however the server wrote them;
        // values keep their case.
        attributes.push_back({upper_ascii((*members)[i].text), std::move((*members)[i + 1])});
    }
    return attributes;
}

std::optional<uint32_t> parse_exists(std::string_view untagged) {
    auto kind = numbered_kind(untagged);
    if (!kind || kind->first != "EXISTS")
        return std::nullopt;
    uint32_t count = 0;
    // numbered_kind has ensured digits up to the first space, so only the range can fail:
    // 4294967296 does not fit and gives no count.
    auto [end, error] = std::from_chars(untagged.data(), untagged.data() + untagged.find(' '), count);
    if (error != std::errc())
        return std::nullopt;
    return count;
}

// Only a "{n}" at the very end of the line, line ends aside, announces a literal; braces earlier
// in the line are ordinary text.
std::optional<uint64_t> announced_literal(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty() || line.back() != '}')
        return std::nullopt;
    auto const open = line.rfind('{');
    if (open == std::string_view::npos)
        return std::nullopt;
    // The 2 stands for both braces: "x{12}" has 5 bytes with the brace at 1, which leaves 2
    // digits.
    auto digits = line.substr(open + 1, line.size() - open - 2);
    if (!digits.empty() && digits.back() == '+')
        digits.remove_suffix(1);
    uint64_t count = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return count;
}

} // namespace varelix::postiva
