// The JSON grammar as a loop over the text with a stack of open containers.
//
// States: ExpectValue (a value must start here) and AfterValue (a value just ended: a
// separator, a closing bracket or, with nothing open, the end of the text must follow).
// Invariant: `m_open` holds '[' or '{' for every container opened and not yet closed.
#include "core/json_syntax.h"

#include <cstdio>
#include <vector>

namespace varelix {

namespace {

class SyntaxCheck {
public:
    explicit SyntaxCheck(std::string_view text) : m_text(text) {}

    std::optional<std::string> run() {
        bool expect_value = true;
        while (!m_fault) {
            if (expect_value) {
                expect_value = value();
                continue;
            }
            skip_space();
            if (m_open.empty()) {
                if (m_at < m_text.size())
                    fail("unexpected content after the value");
                return m_fault;
            }
            if (m_at == m_text.size()) {
                fail("unexpected end of input");
                return m_fault;
            }
            char const closing = m_open.back() == '[' ? ']' : '}';
            if (m_text[m_at] == closing) {
                ++m_at;
                m_open.pop_back();
            } else if (m_text[m_at] == ',') {
                ++m_at;
                if (m_open.back() == '{')
                    member_name();
                expect_value = true;
            } else {
                unexpected();
            }
        }
        return m_fault;
    }

private:
    // One scalar or empty container (false), or the opening of a container whose first
    // value comes next (true; an object's first member name is read here).
    bool value() {
        skip_space();
        if (m_at == m_text.size()) {
            fail("unexpected end of input");
            return false;
        }
        char const c = m_text[m_at];
        if (c == '[' || c == '{') {
            ++m_at;
            skip_space();
            char const closing = c == '[' ? ']' : '}';
            if (m_at < m_text.size() && m_text[m_at] == closing) {
                ++m_at;
                return false;
            }
            m_open.push_back(c);
            if (c == '{')
                member_name();
            return true;
        }
        if (c == '"')
            string();
        else if (c == '-' || is_digit(c))
            number();
        else if (c == 't')
            literal("true");
        else if (c == 'f')
            literal("false");
        else if (c == 'n')
            literal("null");
        else
            unexpected();
        return false;
    }

    // A member name and its colon.
    void member_name() {
        skip_space();
        if (m_at == m_text.size())
            return fail("unexpected end of input");
        if (m_text[m_at] != '"')
            return unexpected();
        string();
        if (m_fault)
            return;
        skip_space();
        if (m_at == m_text.size())
            return fail("unexpected end of input");
        if (m_text[m_at] != ':')
            return unexpected();
        ++m_at;
    }

    void string() {
        ++m_at; // the opening quote
        while (m_at < m_text.size()) {
            auto const c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                ++m_at;
                return;
            }
            if (c < 0x20)
                return fail("control character in a string must be escaped");
            if (c == '\\') {
                escape();
            } else if (c >= 0x80) {
                utf8_character();
            } else {
                ++m_at;
            }
            if (m_fault)
                return;
        }
        fail("unterminated string");
    }

    void escape() {
        ++m_at; // the backslash
        if (m_at == m_text.size())
            return fail("unterminated string");
        char const c = m_text[m_at];
        if (c == 'u') {
            for (int i = 1; i <= 4; ++i)
                if (m_at + i >= m_text.size() || !is_hex(m_text[m_at + i])) {
                    m_at += i;
                    return fail("\\u must be followed by four hexadecimal digits");
                }
            m_at += 5;
            return;
        }
        if (std::string_view("\"\\/bfnrt").find(c) == std::string_view::npos)
            return fail("invalid escape in a string");
        ++m_at;
    }

    // One well-formed UTF-8 character (no overlong form, no surrogate, at most U+10FFFF).
    void utf8_character() {
        auto const byte = [&](std::size_t i) -> unsigned {
            return m_at + i < m_text.size() ? static_cast<unsigned char>(m_text[m_at + i]) : 0;
        };
        unsigned const lead = byte(0);
        std::size_t length = 0;
        unsigned low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return fail("invalid UTF-8 in a string");
        }
        if (byte(1) < low || byte(1) > high)
            return fail("invalid UTF-8 in a string");
        for (std::size_t i = 2; i < length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF)
                return fail("invalid UTF-8 in a string");
        m_at += length;
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    void number() {
        if (m_text[m_at] == '-')
            ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == '0') {
            ++m_at;
        } else if (!digits()) {
            return fail("invalid number");
        }
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            ++m_at;
            if (!digits())
                return fail("invalid number: a digit must follow the decimal point");
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (!digits())
                return fail("invalid number: a digit must follow the exponent");
        }
    }

    bool digits() {
        std::size_t const start = m_at;
        while (m_at < m_text.size() && is_digit(m_text[m_at]))
            ++m_at;
        return m_at > start;
    }

    void literal(std::string_view word) {
        for (char const c : word) {
            if (m_at == m_text.size() || m_text[m_at] != c)
                return fail("invalid literal");
            ++m_at;
        }
    }

    void skip_space() {
        while (m_at < m_text.size()) {
            char const c = m_text[m_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    void unexpected() {
        auto const c = static_cast<unsigned char>(m_text[m_at]);
        if (c >= 0x20 && c < 0x7F)
            return fail(std::string("unexpected '") + static_cast<char>(c) + "'");
        char text[32];
        std::snprintf(text, sizeof text, "unexpected byte 0x%02X", c);
        fail(text);
    }

    // The fault stands at m_at (or at the end of the text).
    void fail(std::string what) {
        if (m_fault)
            return;
        std::size_t line = 1, line_start = 0;
        for (std::size_t i = 0; i < m_at && i < m_text.size(); ++i)
            if (m_text[i] == '\n') {
                ++line;
                line_start = i + 1;
            }
        m_fault = "parse error at line " + std::to_string(line) + ", column " + std::to_string(m_at - line_start + 1) +
                  ": " + what;
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    static bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::vector<char> m_open;
    std::optional<std::string> m_fault;
};

} // namespace

std::optional<std::string> json_syntax_fault(std::string_view text) { return SyntaxCheck(text).run(); }

} // namespace varelix
