// A single pass over the bytes that keeps nothing but the stack of open containers: deck
// documents run to 64 MiB of mostly base64 text, which a general parser would copy into a
// token buffer byte by byte only to throw it away. It accepts RFC 8259 text, valid UTF-8
// and \u escapes that pair their surrogates; with JsonNumbers::WithinDouble, exactly what
// the JSON reader that later takes a deck apart accepts, numbers within a double's range.
#include "core/json_syntax.h"

#include <fmt/format.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace varelix {

namespace {

// Where the run of bytes from `at` that a string takes as they are (printable ASCII but the
// quote and the backslash) ends. Eight bytes at a time: an image inline as base64 makes one
// string of megabytes.
size_t plain_run_end(std::string_view text, size_t at) {
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t highs = 0x8080808080808080ULL;
    auto has_zero_byte = [](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    char const* p = text.data() + at;
    char const* const end = text.data() + text.size();
#if defined(__SSE2__)
    // Sixteen at a time where the processor has it: as signed bytes, everything from 0x80
    // up is below the space too.
    __m128i const space = _mm_set1_epi8(0x20);
    __m128i const quote = _mm_set1_epi8('"');
    __m128i const backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        __m128i const block = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
        __m128i const stop = _mm_or_si128(_mm_cmplt_epi8(block, space),
                                          _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
        if (_mm_movemask_epi8(stop) != 0)
            break;
        p += 16;
    }
#endif
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        bool const below_space = ((word - ones * 0x20) & ~word & highs) != 0;
        if ((word & highs) != 0 || below_space || has_zero_byte(word ^ (ones * '"')) ||
            has_zero_byte(word ^ (ones * '\\')))
            break;
        p += 8;
    }
    return static_cast<size_t>(p - text.data());
}

class Validator {
public:
    Validator(std::string_view text, JsonNumbers numbers) : m_text(text), m_numbers(numbers) {}

    std::optional<std::string> run() {
        for (;;) {
            skip_white_space();
            if (m_need_value) {
                m_need_value = false;
                if (!value())
                    return m_error;
            } else if (m_open.empty()) {
                break;
            } else if (!after_member()) {
                return m_error;
            }
        }
        if (m_at != m_text.size()) {
            fail("unexpected content after the JSON value");
            return m_error;
        }
        return std::nullopt;
    }

private:
    // A container has just had a value: ',' and the next one, or its end.
    bool after_member() {
        if (at_end())
            return fail("unexpected end of input");
        char const close = m_open.back() == '{' ? '}' : ']';
        char const c = m_text[m_at];
        if (c == close) {
            ++m_at;
            m_open.pop_back();
            return true;
        }
        if (c != ',')
            return fail(m_open.back() == '{' ? "expected ',' or '}'" : "expected ',' or ']'");
        ++m_at;
        skip_white_space();
        if (m_open.back() == '{' && !key())
            return false;
        m_need_value = true;
        return true;
    }

    // Reads one value; a container that is not empty is opened (left on the stack, its first
    // value still to read), so nesting never deepens the call stack.
    bool value() {
        if (at_end())
            return fail("unexpected end of input; expected a value");
        switch (m_text[m_at]) {
        case '{':
            ++m_at;
            skip_white_space();
            if (!at_end() && m_text[m_at] == '}') {
                ++m_at;
                return true;
            }
            m_open.push_back('{');
            m_need_value = true;
            return key();
        case '[':
            ++m_at;
            skip_white_space();
            if (!at_end() && m_text[m_at] == ']') {
                ++m_at;
                return true;
            }
            m_open.push_back('[');
            m_need_value = true;
            return true;
        case '"': return string();
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number();
        }
    }

    // A member name, its ':' and the white space up to the value.
    bool key() {
        if (at_end() || m_text[m_at] != '"')
            return fail("expected a member name");
        if (!string())
            return false;
        skip_white_space();
        if (at_end() || m_text[m_at] != ':')
            return fail("expected ':'");
        ++m_at;
        skip_white_space();
        return true;
    }

    bool literal(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word)
            return fail("invalid literal");
        m_at += word.size();
        return true;
    }

    bool number() {
        size_t const start = m_at;
        bool fractional = false;
        if (peek() == '-')
            ++m_at;
        if (peek() == '0') {
            ++m_at;
        } else if (is_digit(peek())) {
            while (is_digit(peek()))
                ++m_at;
        } else {
            return fail(m_at == start ? "unexpected character; expected a value" : "invalid number");
        }
        if (peek() == '.') {
            fractional = true;
            ++m_at;
            if (!is_digit(peek()))
                return fail("invalid number");
            while (is_digit(peek()))
                ++m_at;
        }
        if (peek() == 'e' || peek() == 'E') {
            fractional = true;
            ++m_at;
            if (peek() == '+' || peek() == '-')
                ++m_at;
            if (!is_digit(peek()))
                return fail("invalid number");
            while (is_digit(peek()))
                ++m_at;
        }
        // Integers of any length are read as doubles when they do not fit 64 bits; only a
        // magnitude beyond a double's range is refused.
        if (m_numbers == JsonNumbers::WithinDouble && (fractional || m_at - start > 19)) {
            std::string token(m_text.substr(start, m_at - start));
            if (!std::isfinite(std::strtod(token.c_str(), nullptr)))
                return fail("number out of range", start);
        }
        return true;
    }

    bool string() {
        ++m_at; // the opening quote
        for (;;) {
            m_at = plain_run_end(m_text, m_at);
            if (at_end())
                return fail("unterminated string");
            auto const c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (!escape())
                    return false;
            } else if (c < 0x20) {
                return fail("control character in a string; it must be escaped");
            } else if (c < 0x80) {
                ++m_at;
            } else if (!utf8_sequence()) {
                return fail("invalid UTF-8 in a string");
            }
        }
    }

    bool escape() {
        ++m_at; // the backslash
        if (at_end())
            return fail("unterminated string");
        char const c = m_text[m_at++];
        switch (c) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't': return true;
        case 'u': break;
        default: return fail("invalid escape in a string", m_at - 1);
        }
        auto unit = hex4();
        if (!unit)
            return fail("invalid \\u escape", m_at);
        if (*unit >= 0xDC00 && *unit <= 0xDFFF)
            return fail("lone low surrogate in a \\u escape", m_at);
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            if (m_text.substr(m_at, 2) != "\\u")
                return fail("high surrogate without its low surrogate", m_at);
            m_at += 2;
            auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF)
                return fail("high surrogate without its low surrogate", m_at);
        }
        return true;
    }

    std::optional<unsigned> hex4() {
        if (m_text.size() - m_at < 4)
            return std::nullopt;
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
            char const c = m_text[m_at + i];
            unsigned digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            unit = unit * 16 + digit;
        }
        m_at += 4;
        return unit;
    }

    // One multi-byte UTF-8 sequence at m_at: no overlong form, no surrogate, at most U+10FFFF.
    bool utf8_sequence() {
        auto byte = [&](size_t i) { return static_cast<unsigned char>(m_text[m_at + i]); };
        auto const lead = byte(0);
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (m_text.size() - m_at < length)
            return false;
        if (byte(1) < low || byte(1) > high)
            return false;
        for (size_t i = 2; i < length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF)
                return false;
        m_at += length;
        return true;
    }

    void skip_white_space() {
        while (m_at < m_text.size()) {
            char const c = m_text[m_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    [[nodiscard]] bool at_end() const { return m_at >= m_text.size(); }
    [[nodiscard]] char peek() const { return at_end() ? '\0' : m_text[m_at]; }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // Records the error at `where` (the current byte by default), lines and columns counted
    // from 1, the column in bytes.
    bool fail(std::string_view what) { return fail(what, m_at); }
    bool fail(std::string_view what, size_t where) {
        where = std::min(where, m_text.size());
        size_t line = 1;
        size_t line_start = 0;
        for (size_t i = 0; i < where; ++i)
            if (m_text[i] == '\n') {
                ++line;
                line_start = i + 1;
            }
        m_error = fmt::format("{} at line {}, column {}", what, line, where - line_start + 1);
        return false;
    }

    std::string_view m_text;
    JsonNumbers m_numbers;
    size_t m_at = 0;
    std::vector<char> m_open; // '{' or '[' for each container not yet closed
    bool m_need_value = true; // the next thing to read is a value
    std::optional<std::string> m_error;
};

} // namespace

std::optional<std::string> json_syntax_error(std::string_view text, JsonNumbers numbers) {
    return Validator(text, numbers).run();
}

} // namespace varelix
