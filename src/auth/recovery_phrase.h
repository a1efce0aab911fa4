// Recovery phrases: BIP-39 mnemonics over the English word list, embedded at build time.
// The canonical text of a phrase (list words joined by single spaces) is the secret the
// recovery envelope's key is derived from, so typing variants must all map onto it.
#pragma once

#include "auth/auth_error.h"
#include "core/secret.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

namespace varelix {

inline constexpr size_t bip39_word_count = 2048;

// The sorted English list.
[[nodiscard]] std::span<std::string_view const> bip39_english_words();
// Index of an exact list word, by binary search.
[[nodiscard]] std::optional<uint16_t> bip39_word_index(std::string_view word);

// Entropy of 16, 20, 24, 28 or 32 bytes to its words (checksum = leading bits of SHA-256).
[[nodiscard]] SecretBytes mnemonic_from_entropy(std::span<uint8_t const> entropy);

// 32 fresh random bytes as 24 words; `Rng` when the source fails.
[[nodiscard]] std::expected<SecretBytes, AuthError> generate_recovery_phrase();

// Typed text to canonical phrase: split at White_Space, lower-case, NFKD, then a strict
// BIP-39 parse (12/15/18/21/24 exact list words, valid checksum). Any fault is
// `InvalidRecoveryPhrase` with no detail.
[[nodiscard]] std::expected<SecretBytes, AuthError> parse_recovery_phrase(std::string_view text);

} // namespace varelix
