// Key-encryption keys: Argon2id (RFC 9106, version 0x13) over a secret and a 32-byte
// salt with the costs of argon2_params.json, always producing 32 bytes.
#pragma once

#include "auth/argon2_params.h"
#include "auth/auth_error.h"
#include "core/secret.h"

#include <cstdint>
#include <expected>
#include <span>

namespace varelix {

inline constexpr size_t kek_size = 32;

// `InvalidParams` for costs Argon2 refuses (memory below 8 or 8 × lanes, no pass, no lane
// or too many, output below 4); `Derivation` for an output length other than 32, a secret
// too long, or a failure inside the library (allocation). Nothing partial survives.
[[nodiscard]] std::expected<SecretBytes, AuthError> derive_kek(std::span<uint8_t const> secret,
                                                               std::span<uint8_t const, 32> salt,
                                                               Argon2Params const& params);

} // namespace varelix
