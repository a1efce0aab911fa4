// RFC 5322 mailboxes, kept to the forms people type.
#include "postiva/mailbox.h"

#include "core/unicode_text.h"

#include <arpa/inet.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace varelix::postiva {

namespace {

// The helpers return these reasons as string_view, which is sound because they refer to literals
// that live as long as the program. parse_mailbox copies them into strings for its caller.
constexpr std::string_view invalid_input = "Invalid input";
constexpr std::string_view invalid_user = "Invalid email user";
constexpr std::string_view invalid_domain = "Invalid email domain";

// RFC 5322 atext, with the bytes of UTF-8 characters allowed for internationalised mail.
bool is_atext(unsigned char c) {
    // The parameter is unsigned because isalnum is undefined for negative values. strchr also
    // finds the terminating NUL, so a zero byte would count as atext; parse_mailbox refuses NUL
    // before any text gets here.
    return std::isalnum(c) || std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr || c >= 0x80;
}

// Dots may only stand between other characters: "a.b" passes, while ".a", "a." and "a..b" do not.
bool is_dot_atom(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos)
        return false;
    return std::ranges::all_of(text, [](unsigned char c) { return c == '.' || is_atext(c); });
}

bool is_quoted_string(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        unsigned char const c = text[i];
        if (c == '\\') {
            // A backslash takes the next character with it, whatever it is. If that one is the
            // final quote, the string was never closed: in "a\" the step lands on the last
            // character and the text is refused.
            if (++i + 1 >= text.size())
                return false;
        } else if (c == '"' || c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

bool is_ip_address(std::string const& text) {
    // The buffer is sized for an IPv6 address, the larger of the two forms. Its content is not
    // used; only the return value 1, meaning a readable address, counts.
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

bool is_ascii_domain(std::string_view domain) {
    // 253 characters for the name and 63 for a label are the limits of DNS.
    if (domain.empty() || domain.size() > 253)
        return false;
    size_t start = 0;
    while (true) {
        auto const end = domain.find('.', start);
        auto const label = domain.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty label covers a leading, doubled or trailing dot: "a." leaves an empty last
        // label and is refused. A single label without dots is accepted.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::ranges::all_of(label, [](unsigned char c) { return std::isalnum(c) || c == '-'; }))
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

bool is_valid_domain(std::string_view domain) {
    std::string const text(domain);
    // An address literal in brackets must hold an IP address, and its "IPv6:" prefix is optional:
    // "[IPv6:::1]" and "[::1]" are both checked as "::1".
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        std::string inner = text.substr(1, text.size() - 2);
        if (inner.starts_with("IPv6:"))
            inner = inner.substr(5);
        return is_ip_address(inner);
    }
    // A bare IP address is accepted too. IPv6 needs this test, as its colons would fail the label
    // check below.
    if (is_ip_address(text))
        return true;
    if (std::ranges::any_of(text, [](unsigned char c) { return c >= 0x80; })) {
        // An international name is converted to its ASCII form first, because the length and
        // character rules apply to that form. The result serves the check alone; the mailbox keeps
        // the domain as written.
        gchar* ascii = g_hostname_to_ascii(text.c_str());
        if (!ascii)
            return false;
        bool const valid = is_ascii_domain(ascii);
        g_free(ascii);
        return valid;
    }
    return is_ascii_domain(text);
}

std::expected<std::string, std::string_view> parse_address(std::string_view text) {
    // The last "@" divides the address, since a quoted local part may contain one itself.
    auto const at = text.rfind('@');
    if (at == std::string_view::npos)
        return std::unexpected(invalid_input);
    auto const local = text.substr(0, at);
    auto const domain = text.substr(at + 1);
    // The local part is checked first, so an address wrong on both sides reports the user.
    if (local.empty() || !(is_dot_atom(local) || is_quoted_string(local)))
        return std::unexpected(invalid_user);
    if (!is_valid_domain(domain))
        return std::unexpected(invalid_domain);
    return std::string(text);
}

// A display name: atoms (dots allowed) and quoted strings separated by white space; the
// words come back unquoted, joined by single spaces.
std::expected<std::string, std::string_view> parse_phrase(std::string_view text) {
    std::string name;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        // The space goes in before each further word, so none is left at the end. Words that touch
        // are parted as well: Sales"Team" becomes "Sales Team", because an atom ends at a quote.
        if (!name.empty())
            name.push_back(' ');
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char const c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // The backslash is dropped and the next character taken as it is, so an escaped
                // quote joins the name without closing the string.
                if (c == '\\' && i < text.size())
                    name.push_back(text[i++]);
                else
                    name.push_back(c);
            }
            if (!closed)
                return std::unexpected(invalid_input);
            continue;
        }
        size_t const start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '"') {
            unsigned char const c = text[i];
            if (!(is_atext(c) || c == '.'))
                return std::unexpected(invalid_input);
            ++i;
        }
        name.append(text.substr(start, i - start));
    }
    return name;
}

} // namespace

std::expected<Mailbox, std::string> parse_mailbox(std::string_view raw) {
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it. The raw
    // text is checked, before trimming, so a line break at either end is refused as well.
    if (raw.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return std::unexpected(std::string(invalid_input));
    std::string const text = trim_white_space(raw);
    if (text.empty())
        return std::unexpected(std::string(invalid_input));
    if (text.back() != '>') {
        // Text with separators is not one bare address. A leading quote is exempt because a quoted
        // local part may hold blanks and commas; parse_address then judges it.
        if (text.find_first_of(" \t,;<>()") != std::string::npos && !text.starts_with('"'))
            return std::unexpected(std::string(invalid_input));
        auto address = parse_address(text);
        if (!address)
            return std::unexpected(std::string(address.error()));
        return Mailbox{{}, std::move(*address)};
    }
    // The last "<" opens the address, so a quoted display name may contain one.
    auto const open = text.rfind('<');
    if (open == std::string::npos)
        return std::unexpected(std::string(invalid_input));
    // The 2 stands for both angle brackets: "A <b@c>" has 7 characters with "<" at 2, so 3
    // characters remain, "b@c". For "<>" nothing remains and parse_address refuses it for lack of
    // an "@".
    std::string_view const inner = std::string_view(text).substr(open + 1, text.size() - open - 2);
    if (inner.find_first_of("<> \t,;") != std::string_view::npos)
        return std::unexpected(std::string(invalid_input));
    // With nothing before the "<" the name is simply empty. A bad name is reported ahead of a bad
    // address.
    auto name = parse_phrase(std::string_view(text).substr(0, open));
    if (!name)
        return std::unexpected(std::string(name.error()));
    auto address = parse_address(inner);
    if (!address)
        return std::unexpected(std::string(address.error()));
    return Mailbox{std::move(*name), std::move(*address)};
}

} // namespace varelix::postiva
