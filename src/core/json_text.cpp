// Compact JSON text (see json_text.h).
#include "core/json_text.h"

#include <array>
#include <cstring>

namespace varelix {

namespace {

// The length of the well-formed UTF-8 sequence starting at `at`, or 0 when there is none
// (overlong forms, surrogates and code points beyond U+10FFFF are not well formed).
size_t utf8_sequence(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0}; };
    auto continuation = [&](size_t i, uint8_t low = 0x80, uint8_t high = 0xBF) {
        auto b = byte(i);
        return b >= low && b <= high;
    };
    uint8_t const lead = byte(at);
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        uint8_t const low = lead == 0xE0 ? 0xA0 : 0x80;
        uint8_t const high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(at + 1, low, high) && continuation(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        uint8_t const low = lead == 0xF0 ? 0x90 : 0x80;
        uint8_t const high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(at + 1, low, high) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
    }
    return 0;
}

// The bytes that a string cannot copy as they are: the quote, the backslash and the
// control characters, escaped; the lead bytes of UTF-8 sequences, checked.
constexpr std::array<bool, 256> needs_care = [] {
    std::array<bool, 256> table{};
    for (size_t c = 0; c < table.size(); ++c)
        table[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return table;
}();

// Whether any of the eight bytes at `bytes` needs care, tested on the word at once (the
// usual tests for a byte below a bound or equal to a value): most text has none.
bool word_needs_care(char const* bytes) {
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t highs = 0x8080808080808080;
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    auto has_zero = [&](uint64_t v) { return (v - ones) & ~v & highs; };
    uint64_t const control = (word - ones * 0x20) & ~word & highs;
    return (control | (word & highs) | has_zero(word ^ (ones * '"')) | has_zero(word ^ (ones * '\\'))) != 0;
}

} // namespace

void JsonText::member(std::string_view key) {
    if (!m_first)
        m_out.push_back(',');
    m_first = false;
    if (!m_containers.empty() && m_containers.back() == '{') {
        string(key);
        m_out.push_back(':');
    }
}

void JsonText::open_object(std::string_view key) {
    member(key);
    m_out.push_back('{');
    m_containers.push_back('{');
    m_first = true;
}

void JsonText::close_object() {
    m_out.push_back('}');
    m_containers.pop_back();
    m_first = false;
}

void JsonText::open_array(std::string_view key) {
    member(key);
    m_out.push_back('[');
    m_containers.push_back('[');
    m_first = true;
}

void JsonText::close_array() {
    m_out.push_back(']');
    m_containers.pop_back();
    m_first = false;
}

void JsonText::text(std::string_view key, std::string_view value) {
    member(key);
    string(value);
}

void JsonText::optional_text(std::string_view key, std::optional<std::string> const& value) {
    if (value)
        text(key, std::string_view(*value));
    else
        null(key);
}

void JsonText::integer(std::string_view key, int64_t value) {
    member(key);
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--at = '-';
    m_out.append(at, end);
}

void JsonText::optional_integer(std::string_view key, std::optional<int64_t> const& value) {
    if (value)
        integer(key, *value);
    else
        null(key);
}

void JsonText::null(std::string_view key) {
    member(key);
    m_out.append("null");
}

void JsonText::string(std::string_view value) {
    static constexpr char hex[] = "0123456789abcdef";
    m_out.push_back('"');
    size_t run = 0; // start of the bytes copied as they are
    size_t at = 0;
    auto flush = [&] { m_out.append(value.data() + run, at - run); };
    while (at < value.size()) {
        if (value.size() - at >= 8 && !word_needs_care(value.data() + at)) {
            at += 8;
            continue;
        }
        auto const c = static_cast<uint8_t>(value[at]);
        if (!needs_care[c]) {
            ++at;
            continue;
        }
        if (c >= 0x80) {
            size_t const length = utf8_sequence(value, at);
            if (length == 0) {
                m_failed = true;
                return;
            }
            at += length;
            continue;
        }
        flush();
        switch (c) {
        case '"': m_out.append("\\\""); break;
        case '\\': m_out.append("\\\\"); break;
        case '\b': m_out.append("\\b"); break;
        case '\f': m_out.append("\\f"); break;
        case '\n': m_out.append("\\n"); break;
        case '\r': m_out.append("\\r"); break;
        case '\t': m_out.append("\\t"); break;
        default:
            m_out.append("\\u00");
            m_out.push_back(hex[c >> 4]);
            m_out.push_back(hex[c & 0xF]);
        }
        run = ++at;
    }
    flush();
    m_out.push_back('"');
}

} // namespace varelix
