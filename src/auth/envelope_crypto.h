// Wrapping and unwrapping the data key: XChaCha20-Poly1305 (libsodium) under a
// key-encryption key, with each envelope's associated data; and the re-wrap of the
// primary envelope that password change and recovery share.
#pragma once

#include "auth/argon2_params.h"
#include "auth/auth_error.h"
#include "auth/key_envelopes.h"
#include "core/secret.h"

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

namespace varelix {

[[nodiscard]] SecretBytes secret_from_bytes(std::span<uint8_t const> bytes);

// 32 bytes for a salt, or `Rng`.
[[nodiscard]] std::expected<std::array<uint8_t, salt_size>, AuthError> random_bytes();

struct WrappedKey {
    std::array<uint8_t, wrapped_key_size> ciphertext;
    std::array<uint8_t, nonce_size> nonce;
};

// Fresh nonce; `Rng` or `EnvelopeCrypto` (generic text).
[[nodiscard]] std::expected<WrappedKey, AuthError> aead_encrypt(SecretBytes const& data_key, SecretBytes const& kek,
                                                                std::string_view aad);

// The 32-byte data key; `EnvelopeAuthFailed` when the tag does not match (wrong secret,
// altered envelope, other associated data), `EnvelopeCrypto` for a plaintext of another size.
[[nodiscard]] std::expected<SecretBytes, AuthError> open_envelope(std::span<uint8_t const, nonce_size> nonce,
                                                                  std::span<uint8_t const> ciphertext,
                                                                  SecretBytes const& kek, std::string_view aad);

// The usual opening sequence for one role: salt, derivation with `params`, nonce and
// ciphertext, associated data, decryption. Failures are returned as they come; callers
// fold them as their command requires.
[[nodiscard]] std::expected<SecretBytes, AuthError> open_envelope_with_secret(Envelope const& envelope,
                                                                              std::span<uint8_t const> secret,
                                                                              Argon2Params const& params);

// New file where every "primary" envelope is replaced by one fresh wrapping of `data_key`
// under `new_password` (new salt and nonce, same id); other envelopes copied unchanged;
// version 2 (or the old version when it is 3 or more). `InvalidCredentials` without a
// primary envelope. Writes nothing.
[[nodiscard]] std::expected<KeyEnvelopesFile, AuthError> rewrap_primary_envelope(SecretBytes const& data_key,
                                                                                 std::span<uint8_t const> new_password,
                                                                                 Argon2Params const& params,
                                                                                 KeyEnvelopesFile const& file);

} // namespace varelix
