// Key material, salts and nonces come from the operating system's secure source, asked
// in pieces of at most 256 bytes (the limit of getentropy).
#pragma once

#include "auth/auth_error.h"

#include <cstdint>
#include <expected>
#include <span>

namespace varelix {

// `Rng` with the system's description when the source fails.
[[nodiscard]] std::expected<void, AuthError> fill_random(std::span<uint8_t> out);

} // namespace varelix
