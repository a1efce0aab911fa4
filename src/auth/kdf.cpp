// Argon2id through libargon2 (one thread per lane).
#include "auth/kdf.h"

#include "auth/derivation_gate.h"

#include <argon2.h>

namespace varelix {

// Turns a secret and salt into a key-encryption key, in three stages: costs Argon2 would refuse,
// then limits on this use, then the hash itself. The first stage answers InvalidParams and the
// later ones Derivation, so the order decides which error a caller sees.
std::expected<SecretBytes, AuthError> derive_kek(std::span<uint8_t const> secret, std::span<uint8_t const, 32> salt,
                                                 Argon2Params const& p) {
    auto refuse = [](argon2_error_codes code) { return std::unexpected(AuthError::invalid_params(argon2_error_message(code))); };
    // The 64-bit factor keeps 8 × lanes from wrapping. With 4 lanes the least memory is 32 KiB; 31
    // is refused.
    if (p.memory_cost < ARGON2_MIN_MEMORY || p.memory_cost < 8ull * p.parallelism)
        return refuse(ARGON2_MEMORY_TOO_LITTLE);
    if (p.time_cost < ARGON2_MIN_TIME)
        return refuse(ARGON2_TIME_TOO_SMALL);
    if (p.parallelism < ARGON2_MIN_LANES)
        return refuse(ARGON2_LANES_TOO_FEW);
    if (p.parallelism > ARGON2_MAX_LANES)
        return refuse(ARGON2_LANES_TOO_MANY);
    if (p.output_len < ARGON2_MIN_OUTLEN)
        return refuse(ARGON2_OUTPUT_TOO_SHORT);

    auto fail = [](argon2_error_codes code) { return std::unexpected(AuthError::derivation(argon2_error_message(code))); };
    // Lengths below 4 were refused above, so 16 lands here as too short and 64 as too long.
    if (p.output_len != kek_size)
        return fail(p.output_len < kek_size ? ARGON2_OUTPUT_TOO_SHORT : ARGON2_OUTPUT_TOO_LONG);
    if (secret.size() > ARGON2_MAX_PWD_LENGTH)
        return fail(ARGON2_PWD_TOO_LONG);

    SecretBytes kek(kek_size);
    // Taken after the checks, so refused costs never wait for a slot.
    DerivationSlot slot;
    int rc = argon2id_hash_raw(p.time_cost, p.memory_cost, p.parallelism, secret.data(), secret.size(), salt.data(),
                               salt.size(), kek.data(), kek.size());
    if (rc != ARGON2_OK)
        return std::unexpected(AuthError::derivation(argon2_error_message(rc))); // kek wiped as it goes
    return kek;
}

} // namespace varelix
