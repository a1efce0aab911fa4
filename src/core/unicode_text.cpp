// Unicode helpers over ICU's C API, whose buffers we own so that they can be wiped.
#include "core/unicode_text.h"

#include <glib.h>
#include <sodium.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cassert>

namespace varelix {

namespace {

// UTF-16 working buffer, wiped when it goes.
struct Utf16 {
    std::vector<UChar> units;
    ~Utf16() {
        if (!units.empty())
            sodium_memzero(units.data(), units.size() * sizeof(UChar));
    }
};

Utf16 to_utf16(std::string_view text) {
    Utf16 out;
    // UTF-16 never needs more units than UTF-8 has bytes (a four-byte character takes two units),
    // so one extra place for the closing NUL is enough. Ill-formed input becomes U+FFFD and does
    // not fail the conversion.
    out.units.resize(text.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.units.data(), static_cast<int32_t>(out.units.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    assert(U_SUCCESS(status));
    out.units.resize(static_cast<size_t>(length));
    return out;
}

std::string to_utf8(Utf16 const& text) {
    // One unit gives at most three bytes, and a surrogate pair gives four for its two units; the
    // extra byte is for the NUL, removed by the resize below.
    std::string out(text.units.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.units.data(),
                       static_cast<int32_t>(text.units.size()), 0xFFFD, nullptr, &status);
    assert(U_SUCCESS(status));
    out.resize(static_cast<size_t>(length));
    return out;
}

// Runs an ICU transform that may grow the text, retrying once with the size it asks for.
template <typename Transform>
Utf16 transform(Utf16 const& in, Transform&& run) {
    Utf16 out;
    out.units.resize(in.units.size() * 3 + 8);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = run(out.units.data(), static_cast<int32_t>(out.units.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // Growing the vector may move it to a new allocation and free the old one as it is, so the
        // partial result is wiped first.
        sodium_memzero(out.units.data(), out.units.size() * sizeof(UChar));
        out.units.resize(static_cast<size_t>(length) + 1);
        // ICU functions return at once when handed a failed status, so the retry needs a fresh
        // one. After an overflow, `length` holds the full size required.
        status = U_ZERO_ERROR;
        length = run(out.units.data(), static_cast<int32_t>(out.units.size()), &status);
    }
    assert(U_SUCCESS(status));
    out.units.resize(static_cast<size_t>(length));
    return out;
}

} // namespace

bool is_white_space(char32_t code_point) { return u_isUWhiteSpace(static_cast<UChar32>(code_point)); }

bool is_valid_utf8(std::string_view text) {
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    auto const length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // U8_NEXT moves `i` past the sequence and sets `c` negative when it is ill formed. An
        // empty text never enters the loop and is valid.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string trim_white_space(std::string_view text) {
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    auto const length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        // Decoding moves a copy of the position, so the first character that is not white space
        // stays in the text. An ill-formed sequence also stops the trimming.
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        start = next;
    }
    int32_t end = length;
    // Stopping at `start` keeps the length from going negative: in a text of white space only,
    // start already equals length and the result is empty. For "  ab " start is 2 and end is 4,
    // which leaves "ab".
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, 0, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lower_case_full(std::string_view text) {
    // File names are mostly ASCII: no round trip through UTF-16 for those.
    if (is_ascii(text)) {
        std::string lowered(text);
        for (char& c : lowered)
            c = ascii_lower(c);
        return lowered;
    }
    auto source = to_utf16(text);
    // The whole string is lowered in one call because the mapping can depend on context: a Greek
    // capital sigma lowers differently at the end of a word.
    auto lowered = transform(source, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToLower(dest, capacity, source.units.data(), static_cast<int32_t>(source.units.size()), "", status);
    });
    return to_utf8(lowered);
}

namespace {

std::string normalise(std::string_view text, UNormalizer2 const* normalizer) {
    auto source = to_utf16(text);
    auto normalised = transform(source, [&](UChar* dest, int32_t capacity, UErrorCode* st) {
        return unorm2_normalize(normalizer, source.units.data(), static_cast<int32_t>(source.units.size()), dest,
                                capacity, st);
    });
    return to_utf8(normalised);
}

} // namespace

std::string nfkd(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be closed. NFKD also splits compatibility
    // forms: the ligature U+FB01 becomes "fi".
    UNormalizer2 const* normalizer = unorm2_getNFKDInstance(&status);
    assert(U_SUCCESS(status));
    return normalise(text, normalizer);
}

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // Also a shared instance of ICU's. NFC composes: "e" followed by U+0301 becomes the single
    // U+00E9.
    UNormalizer2 const* normalizer = unorm2_getNFCInstance(&status);
    assert(U_SUCCESS(status));
    return normalise(text, normalizer);
}

namespace {

// The maximal runs of characters that `keep` accepts; every other character separates them.
template <typename Keep>
std::vector<std::string> runs_of(std::string_view text, Keep keep) {
    std::vector<std::string> runs;
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    auto const length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    int32_t run_start = -1;
    while (i < length) {
        // U8_NEXT leaves `i` after the character, so its start is kept to end a run just before
        // the separator. In "ab  cd" the first space closes "ab" at 2, the second finds no open
        // run, and "c" opens one at 4.
        int32_t here = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        bool kept = keep(c);
        if (!kept && run_start >= 0) {
            runs.emplace_back(text.substr(static_cast<size_t>(run_start), static_cast<size_t>(here - run_start)));
            run_start = -1;
        } else if (kept && run_start < 0) {
            run_start = here;
        }
    }
    // A run that reaches the end of the text has no separator to close it.
    if (run_start >= 0)
        runs.emplace_back(text.substr(static_cast<size_t>(run_start)));
    return runs;
}

} // namespace

std::vector<std::string> split_white_space(std::string_view text) {
    // Ill-formed bytes count as part of a word here, so they are kept; alphanumeric_words treats
    // them as separators.
    return runs_of(text, [](UChar32 c) { return !(c >= 0 && u_isUWhiteSpace(c)); });
}

std::vector<std::string> alphanumeric_words(std::string_view text) {
    return runs_of(text, [](UChar32 c) {
        if (c < 0)
            return false;
        if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC))
            return true;
        // Digits and other numbers are not alphabetic, so their categories are tested apart:
        // "x²=4" gives "x²" and "4". Punctuation separates, so "l'eau" gives "l" and "eau".
        auto category = u_charType(c);
        return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
    });
}

// No normalisation is applied, so a composed and a decomposed accent still give different
// addresses.
std::string normalise_email(std::string_view text) { return lower_case_full(trim_white_space(text)); }

std::string utf8_lossy(std::string_view bytes) {
    // Valid text (no NUL either, which the repair below also replaces) is copied as it is.
    if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr))
        return std::string(bytes);
    char* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    // The repaired text holds no NUL before its end, so building from the C string loses nothing.
    // The buffer belongs to GLib's allocator and goes back through g_free.
    std::string result(valid);
    g_free(valid);
    return result;
}

size_t count_characters(std::string_view text) {
    size_t count = 0;
    // Continuation bytes have the form 10xxxxxx; counting the others counts each character of
    // valid UTF-8 once. A combining mark counts as a character of its own.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string_view cut_to_bytes(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes)
        return text;
    size_t end = max_bytes;
    // text[end] is the first byte left out; if it is a continuation byte, the cut would split a
    // character. For "aé" (61 C3 A9) and a limit of 2, A9 moves end back to 1, where C3 stops the
    // loop, and "a" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace varelix
