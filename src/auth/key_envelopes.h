// The data key is never stored in the clear: auth/key_envelopes.json keeps it wrapped
// twice, under a key derived from the password (role "primary") and under one derived
// from the recovery phrase (role "recovery"). This file holds the records, their reader
// and writer, and the pure steps of opening an envelope (decoding, associated data).
#pragma once

#include "auth/argon2_params.h"
#include "auth/auth_error.h"
#include "auth/key_file_json.h"

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

inline constexpr size_t data_key_size = 32;
inline constexpr size_t salt_size = 32;
inline constexpr size_t nonce_size = 24;
inline constexpr size_t wrapped_key_size = 48;

struct KdfParams {
    std::string algorithm = "Argon2id";
    std::string salt; // hex
    uint32_t memory_cost = 0;
    uint32_t time_cost = 0;
    uint32_t parallelism = 0;
    bool operator==(KdfParams const&) const = default;
};

struct AeadParams {
    std::string algorithm = "XChaCha20-Poly1305";
    std::string nonce; // hex
    bool operator==(AeadParams const&) const = default;
};

struct Envelope {
    std::string id;
    uint32_t format = 1; // absent from old files: 1
    std::string type;
    std::string role;
    KdfParams kdf;
    AeadParams aead;
    std::string ciphertext; // hex
    bool operator==(Envelope const&) const = default;
};

struct KeyEnvelopesFile {
    uint32_t version = 2;
    std::vector<Envelope> envelopes;
    bool operator==(KeyEnvelopesFile const&) const = default;
};

// Text of a key_envelopes.json: `EnvelopesFileInvalid` ("JSON: …", or "au moins une
// enveloppe requise"), `UnsupportedFormatVersion` for a version other than 1 or 2.
[[nodiscard]] std::expected<KeyEnvelopesFile, AuthError> parse_key_envelopes(std::string_view text);
// The same checks on a record already parsed (a backup's header carries one).
[[nodiscard]] std::expected<KeyEnvelopesFile, AuthError> key_envelopes_from_json(KeyFileJson const& json);
[[nodiscard]] KeyFileJson key_envelopes_to_json(KeyEnvelopesFile const& file);
// `Io` when unreadable or not UTF-8, else as parse_key_envelopes.
[[nodiscard]] std::expected<KeyEnvelopesFile, AuthError> read_key_envelopes_file(std::filesystem::path const& path);

[[nodiscard]] std::expected<std::string, AuthError> key_envelopes_to_text(KeyEnvelopesFile const& file);
// Writes "key_envelopes.json.new" beside the target, flushes it, renames it over the
// target and flushes the folder: a crash leaves the old file or the new one, never a
// torn or empty one. `Io` or `EnvelopesFileInvalid` ("JSON serialize: …").
[[nodiscard]] std::expected<void, AuthError> write_key_envelopes_file(std::filesystem::path const& path,
                                                                      KeyEnvelopesFile const& file);

// First envelope whose role equals `role` byte for byte.
[[nodiscard]] Envelope const* find_envelope_by_role(std::vector<Envelope> const& envelopes, std::string_view role);

[[nodiscard]] std::expected<std::array<uint8_t, salt_size>, AuthError> decode_envelope_salt(std::string_view salt_hex);

struct NonceAndCiphertext {
    std::array<uint8_t, nonce_size> nonce;
    std::array<uint8_t, wrapped_key_size> ciphertext;
};
[[nodiscard]] std::expected<NonceAndCiphertext, AuthError> decode_envelope_nonce_ciphertext(Envelope const& envelope);

// Associated data binding a wrapped key to its envelope's type and role; empty for
// formats 0 and 1 (files written before the binding existed).
[[nodiscard]] std::string envelope_aad(Envelope const& envelope);
[[nodiscard]] std::string envelope_aad_v2(std::string_view type, std::string_view role);

[[nodiscard]] Envelope build_envelope(std::string id, std::string type, std::string role,
                                      std::span<uint8_t const, salt_size> salt, Argon2Params const& params,
                                      std::span<uint8_t const, wrapped_key_size> wrapped,
                                      std::span<uint8_t const, nonce_size> nonce);

} // namespace varelix
