// Minisign verification of update packages, over libsodium's Ed25519. The formats are small
// and fixed (no Debian library reads them), hence this reader:
//
//   public-key file:  "untrusted comment: …\n" base64("Ed" ‖ key id (8) ‖ public key (32)) "\n"
//   signature file:   "untrusted comment: …\n" base64(algorithm (2) ‖ key id (8) ‖ signature (64)) "\n"
//                     "trusted comment: <text>\n" base64(global signature (64)) "\n"
//
// The algorithm "ED" signs the BLAKE2b-512 hash of the file, the legacy "Ed" the file itself;
// the global signature signs the signature followed by the trusted comment's text, so the
// comment cannot be altered either.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::plugins {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = true; // "ED"; false for the legacy "Ed"
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

// The text of a public-key file (comment line, key line); the error says what is wrong.
[[nodiscard]] std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view file_text);
// The same, from the base64 text of the whole file (the form the configuration carries).
[[nodiscard]] std::expected<MinisignPublicKey, std::string> decode_minisign_public_key(std::string_view base64_text);

[[nodiscard]] std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text);
[[nodiscard]] std::expected<MinisignSignature, std::string> decode_minisign_signature(std::string_view base64_text);

// Checks the key id, the signature of `data` and the global signature; the error says which
// failed. Nothing of `data` is trusted before this returns success.
[[nodiscard]] std::expected<void, std::string> verify_minisign(MinisignPublicKey const& key,
                                                               MinisignSignature const& signature,
                                                               std::string_view data);

// Standard base64 (with padding) through libsodium; nothing for anything else.
[[nodiscard]] std::expected<std::string, std::string> base64_decode(std::string_view text);
[[nodiscard]] std::string base64_encode(std::string_view bytes);

} // namespace varelix::plugins
