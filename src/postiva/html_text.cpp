// A byte scanner over the HTML text: only a few ASCII bytes mean anything, every other byte
// (UTF-8 sequences included) belongs to a word.
#include "postiva/html_text.h"

#include <glib.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace varelix::postiva {

namespace {

// Turns HTML into plain text in one pass, one byte at a time, without building a tree.
// Scanner::run feeds step, which gathers bytes either into a word or into the parts of a tag;
// emit_word writes finished words out and close_tag applies the effect of a finished tag. Spaces
// are not copied but remembered, and written only when another word follows on the same line. A
// word of the form "&…;" goes through append_reference, and through this function when it names a
// code point; values that are no Unicode scalar, such as 0xD800, become U+FFFD.
void append_code_point(std::string& out, uint32_t code) {
    bool const scalar = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    char buffer[8];
    auto const length = g_unichar_to_utf8(scalar ? code : 0xFFFD, buffer);
    out.append(buffer, static_cast<size_t>(length));
}

// "&…;" words of three bytes or more: numeric and named references.
bool append_reference(std::string& out, std::string_view word) {
    // False means the word is no reference that can be decoded; emit_word then writes it
    // unchanged, so "&foo;" stays "&foo;".
    if (word.size() < 3 || word.front() != '&' || word.back() != ';')
        return false;
    auto const inner = word.substr(1, word.size() - 2);
    if (inner.starts_with('#')) {
        auto digits = inner.substr(1);
        int base = 10;
        // from_chars knows no "x" prefix, so it is cut off here: "&#x41;" leaves "41" in base 16,
        // which is 65, the letter A.
        if (digits.starts_with('x') || digits.starts_with('X')) {
            digits.remove_prefix(1);
            base = 16;
        }
        uint32_t code = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
        // The digits must be used up to the end: "&#12z;" stops at z and is refused, as is a
        // number too large for 32 bits.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || code == 0)
            return false;
        append_code_point(out, code);
        return true;
    }
    if (inner.size() < 2 || inner.size() > 31)
        return false;
    // The lookup wants a null-terminated string, which a view into the word is not.
    std::string const name(inner);
    htmlEntityDesc const* entity = htmlEntityLookup(reinterpret_cast<xmlChar const*>(name.c_str()));
    if (!entity)
        return false;
    append_code_point(out, entity->value);
    return true;
}

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 0x7F would be where char is signed.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Holds the state of a single run: run moves the output away at the end, so each text needs a
// fresh Scanner.
class Scanner {
public:
    std::string run(std::string_view html) {
        for (char const c : html)
            step(c);
        // Text that ends without a tag or white space still has its last word open; without this
        // flush it would be lost. A tag cut off by the end of the text is dropped.
        if (!m_in_tag && !m_in_head)
            emit_word();
        return std::move(m_out);
    }

private:
    void emit_word() {
        if (!m_word_open)
            return;
        // A space is written only between words of one line, so white space at the start of the
        // text or after a break leaves no trace.
        if (m_pending_space && !m_line_start)
            m_out.push_back(' ');
        if (!append_reference(m_out, m_word))
            m_out += m_word;
        m_word.clear();
        m_word_open = false;
        m_line_start = false;
        m_pending_space = false;
    }

    // Acts on tags of exactly one word, which includes "<br/>", since the slash only ends the
    // word. Other tag names change nothing, and words around them join: "a<b>b</b>" gives "ab".
    void close_tag() {
        m_in_tag = false;
        if (m_tag_words.size() != 1)
            return;
        auto const& name = m_tag_words.front();
        if (equals_ignoring_case(name, "br") || (m_closing && equals_ignoring_case(name, "p"))) {
            m_out.push_back('\n');
            m_line_start = true;
            m_pending_space = false;
        } else if (equals_ignoring_case(name, "head")) {
            m_in_head = !m_closing;
        }
    }

    void step(char c) {
        if (m_in_comment) {
            // The dashes are counted in a row and any other byte sets them back to 0, so a lone
            // ">" inside a comment does not end it.
            if (c == '-') {
                ++m_dashes;
            } else if (c == '>' && m_dashes == 2) {
                m_in_comment = false;
                m_in_tag = false;
            } else {
                m_dashes = 0;
            }
            return;
        }
        bool const white = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (m_in_tag) {
            if (c == '<') {
                open_tag();
            } else if (c == '>') {
                end_tag_word();
                close_tag();
            } else if (white) {
                end_tag_word();
            } else if (c == '/') {
                end_tag_word();
                // A slash closes only when it precedes the name: "</p>" is a closing tag, "<br/>"
                // is not.
                if (m_tag_words.empty())
                    m_closing = true;
            } else if (c == '!' && m_tag_words.empty() && m_tag_word.empty()) {
                m_bang = true;
            } else if (m_bang && c == '-' && m_tag_word.empty() && m_tag_words.empty()) {
                if (++m_bang_dashes == 2) {
                    m_in_comment = true;
                    m_dashes = 0;
                }
            } else {
                // The "!" and a dash were held back in case a comment was starting. Here none was,
                // so they return to the word: "<!DOCTYPE" gives "!DOCTYPE".
                if (m_bang) {
                    m_tag_word += '!';
                    m_tag_word.append(m_bang_dashes, '-');
                    m_bang = false;
                    m_bang_dashes = 0;
                }
                m_tag_word.push_back(c);
            }
            return;
        }
        if (c == '<') {
            if (!m_in_head)
                emit_word();
            open_tag();
            return;
        }
        if (m_in_head)
            return;
        if (white) {
            emit_word();
            // Must come after emit_word, which clears the flag for the word it has just written.
            m_pending_space = true;
            return;
        }
        // A reference may sit inside a word, so "&" starts a new one without a space. "a&amp;b" is
        // emitted as "a", "&amp;" and "b", which gives "a&b".
        if (m_word_open && c == '&') {
            emit_word();
            open_word(c);
            return;
        }
        if (m_word_open && c == ';') {
            m_word.push_back(c);
            emit_word();
            return;
        }
        if (!m_word_open)
            open_word(c);
        else
            m_word.push_back(c);
    }

    void open_word(char c) {
        m_word_open = true;
        m_word.assign(1, c);
    }

    void open_tag() {
        m_in_tag = true;
        m_closing = false;
        m_bang = false;
        m_bang_dashes = 0;
        m_tag_words.clear();
        m_tag_word.clear();
    }

    // Also called where no word was begun, as for the second of two spaces; only a word with
    // content joins m_tag_words.
    void end_tag_word() {
        if (m_bang) {
            m_tag_word = "!" + std::string(m_bang_dashes, '-') + m_tag_word;
            m_bang = false;
            m_bang_dashes = 0;
        }
        if (!m_tag_word.empty())
            m_tag_words.push_back(std::move(m_tag_word));
        m_tag_word.clear();
    }

    std::string m_out;
    std::string m_word;
    bool m_word_open = false;
    // True at the start so that leading white space yields no space.
    bool m_line_start = true;
    bool m_pending_space = false;
    bool m_in_head = false;
    bool m_in_tag = false;
    bool m_closing = false;
    bool m_bang = false;
    size_t m_bang_dashes = 0;
    bool m_in_comment = false;
    size_t m_dashes = 0;
    std::vector<std::string> m_tag_words;
    std::string m_tag_word;
};

} // namespace

std::string html_to_text(std::string_view html) {
    return Scanner().run(html);
}

} // namespace varelix::postiva
