// The Unicode services accounts and documents share: white space as Unicode's White_Space
// property (not just ASCII), full lower-casing and NFKD. Intermediate buffers are wiped,
// since the recovery phrase goes through these functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varelix {

[[nodiscard]] bool is_white_space(char32_t code_point);
[[nodiscard]] bool is_valid_utf8(std::string_view text);
// Invalid UTF-8 sequences replaced by U+FFFD.
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);
// Unicode scalar values of a valid UTF-8 text (the unit of version labels and audiences).
[[nodiscard]] size_t count_characters(std::string_view text);

// The longest beginning of a valid UTF-8 text that fits in `max_bytes` and ends on a
// character boundary (the whole text when it fits).
[[nodiscard]] std::string_view cut_to_bytes(std::string_view text, size_t max_bytes);

// Both ends trimmed of White_Space characters. Input must be valid UTF-8.
[[nodiscard]] std::string trim_white_space(std::string_view text);
// Full Unicode lower-casing (one code point may become several), root locale.
[[nodiscard]] std::string lower_case_full(std::string_view text);
// Text of ASCII bytes alone, which the root locale lower-cases letter for letter.
[[nodiscard]] bool is_ascii(std::string_view text);
[[nodiscard]] constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
[[nodiscard]] std::string nfkd(std::string_view text);
[[nodiscard]] std::string nfc(std::string_view text);
// Runs of White_Space are one separator; leading and trailing ones are ignored.
[[nodiscard]] std::vector<std::string> split_white_space(std::string_view text);
// The maximal runs of letters and digits (Alphabetic, or general category Nd, Nl or No);
// every other character, white space and punctuation alike, separates them.
[[nodiscard]] std::vector<std::string> alphanumeric_words(std::string_view text);

// The one form in which account e-mails are stored and compared: trimmed, then lower case.
[[nodiscard]] std::string normalise_email(std::string_view text);

} // namespace varelix
