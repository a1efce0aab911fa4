// BIP-39 encoding and strict parsing of recovery phrases.
#include "auth/recovery_phrase.h"

#include "auth/random_source.h"
#include "core/unicode_text.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <string>
#include <vector>

namespace varelix {

namespace {

// Turns entropy into a phrase of list words, and typed text back into that same phrase. Encoding
// appends the leading bits of a SHA-256 digest to the entropy and cuts the result into 11-bit word
// indexes; parsing rebuilds those bits from the words and recomputes the digest to compare. Both
// directions use this table, where a word's position is its 11-bit value, so neither its order nor
// its content can change without changing the meaning of existing phrases. The parser wipes its
// intermediate strings itself, on refusals too.
constexpr std::string_view english_words[] = {
#include "bip39_english.inc"
};
// 2048 is 2 to the power 11, so an 11-bit index is in range without a bounds check.
static_assert(std::size(english_words) == bip39_word_count);

// Bit `index` (most significant first) of a byte sequence.
bool bit_at(std::span<uint8_t const> bytes, size_t index) { return (bytes[index / 8] >> (7 - index % 8)) & 1; }

// Wipes every word of a split phrase.
struct WipedWords {
    std::vector<std::string> words;
    ~WipedWords() {
        for (auto& word : words)
            wipe_string(word);
    }
};

} // namespace

std::span<std::string_view const> bip39_english_words() { return english_words; }

std::optional<uint16_t> bip39_word_index(std::string_view word) {
    // Needs the table sorted bytewise. The search stops at the first word not less than the one
    // sought, so "aban" lands on "abandon" and the equality test refuses it.
    auto it = std::lower_bound(std::begin(english_words), std::end(english_words), word);
    if (it == std::end(english_words) || *it != word)
        return std::nullopt;
    return static_cast<uint16_t>(it - std::begin(english_words));
}

SecretBytes mnemonic_from_entropy(std::span<uint8_t const> entropy) {
    assert(entropy.size() >= 16 && entropy.size() <= 32 && entropy.size() % 4 == 0);
    SecretBytes material(entropy.size() + 1); // entropy followed by the checksum byte
    std::copy(entropy.begin(), entropy.end(), material.data());
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), entropy.data(), entropy.size());
    material.data()[entropy.size()] = digest[0];
    sodium_memzero(digest.data(), digest.size());

    // One checksum bit per four bytes: 32 bytes give 256 + 8 = 264 bits, or 24 words; 16 bytes
    // give 128 + 4 = 132 bits, or 12 words.
    size_t const bits = entropy.size() * 8 + entropy.size() / 4;
    std::string text;
    // List words have at most 8 letters, plus one space, so the text never reallocates and leaves
    // no stray copy.
    text.reserve(bits / 11 * 9);
    for (size_t word = 0; word < bits / 11; ++word) {
        unsigned index = 0;
        for (size_t b = 0; b < 11; ++b)
            index = (index << 1) | (bit_at(material.bytes(), word * 11 + b) ? 1u : 0u);
        if (word)
            text += ' ';
        text += english_words[index];
    }
    return SecretBytes::take(text);
}

std::expected<SecretBytes, AuthError> generate_recovery_phrase() {
    SecretBytes entropy(32);
    auto filled = fill_random({entropy.data(), entropy.size()});
    if (!filled)
        return std::unexpected(filled.error());
    return mnemonic_from_entropy(entropy.bytes());
}

std::expected<SecretBytes, AuthError> parse_recovery_phrase(std::string_view text) {
    WipedWords typed{split_white_space(text)};
    std::string joined;
    joined.reserve(text.size() * 3 + 16); // no reallocation, so no unwiped copy is left behind
    for (auto& word : typed.words) {
        auto lowered = lower_case_full(word);
        if (!joined.empty())
            joined += ' ';
        joined += lowered;
        wipe_string(lowered);
    }
    auto normalised = nfkd(joined);
    wipe_string(joined);
    WipedWords words{split_white_space(normalised)};
    wipe_string(normalised);

    size_t const count = words.words.size();
    // Three words carry 33 bits, 32 of entropy and 1 of checksum, hence the multiples of three.
    if (count < 12 || count > 24 || count % 3 != 0)
        return std::unexpected(AuthError::invalid_recovery_phrase());
    size_t const total_bits = count * 11;
    size_t const checksum_bits = count / 3;
    size_t const entropy_bytes = (total_bits - checksum_bits) / 8;

    SecretBytes bits((total_bits + 7) / 8);
    std::string canonical;
    canonical.reserve(count * 9);
    for (size_t w = 0; w < count; ++w) {
        auto index = bip39_word_index(words.words[w]);
        if (!index) {
            wipe_string(canonical);
            return std::unexpected(AuthError::invalid_recovery_phrase());
        }
        for (size_t b = 0; b < 11; ++b)
            if ((*index >> (10 - b)) & 1) {
                // Bit 0 of the second word has position 11: byte 1, mask 0x80 shifted right by 3,
                // which is 0x10.
                size_t position = w * 11 + b;
                bits.data()[position / 8] |= static_cast<uint8_t>(0x80u >> (position % 8));
            }
        if (w)
            canonical += ' ';
        canonical += english_words[*index];
    }
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bits.data(), entropy_bytes);
    bool checksum_ok = true;
    // The checksum bits sit right after the entropy: for 12 words, bits 128 to 131 must equal the
    // digest's first four.
    for (size_t b = 0; b < checksum_bits; ++b)
        if (bit_at(digest, b) != bit_at(bits.bytes(), entropy_bytes * 8 + b))
            checksum_ok = false;
    sodium_memzero(digest.data(), digest.size());
    if (!checksum_ok) {
        wipe_string(canonical);
        return std::unexpected(AuthError::invalid_recovery_phrase());
    }
    return SecretBytes::take(canonical);
}

} // namespace varelix
