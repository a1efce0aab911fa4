// XChaCha20-Poly1305 wrapping of the data key, and the primary envelope's re-wrap.
#include "auth/envelope_crypto.h"

#include "auth/kdf.h"
#include "auth/random_source.h"

#include <sodium.h>

#include <cassert>
#include <cstdlib>

namespace varelix {

namespace {

// Seals the data key under a key-encryption key and opens it again, with the envelope's type and
// role bound in as associated data. Opening from a secret decodes the salt, derives the key,
// decodes the nonce and ciphertext, then decrypts. Re-wrapping goes the other way with a new salt
// and nonce, and returns a new file record without changing its input. Both directions must build
// identical associated data, otherwise the tag check fails even with the right secret. libsodium
// is initialised before the cipher is used.
void ensure_sodium() {
    // The static runs sodium_init once per process. It returns 0 on success and 1 when already
    // initialised, so only a negative value is a failure.
    static int const ready = sodium_init();
    if (ready < 0)
        std::abort(); // libsodium could not initialise: no safe crypto at all
}

} // namespace

SecretBytes secret_from_bytes(std::span<uint8_t const> bytes) { return SecretBytes(bytes.data(), bytes.size()); }

std::expected<std::array<uint8_t, salt_size>, AuthError> random_bytes() {
    std::array<uint8_t, salt_size> out{};
    auto filled = fill_random(out);
    if (!filled)
        return std::unexpected(filled.error());
    return out;
}

std::expected<WrappedKey, AuthError> aead_encrypt(SecretBytes const& data_key, SecretBytes const& kek,
                                                  std::string_view aad) {
    ensure_sodium();
    assert(kek.size() == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    static_assert(nonce_size == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    WrappedKey out{};
    // A nonce must not repeat under the same key. XChaCha20's 24 bytes are long enough to be drawn
    // at random, without keeping a counter.
    auto filled = fill_random(out.nonce);
    if (!filled)
        return std::unexpected(filled.error());
    // Must come before the encryption, which writes the key's size plus a 16-byte tag into a fixed
    // array: 32 + 16 = 48 bytes. A longer key would run past its end.
    if (data_key.size() != data_key_size || kek.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES)
        return std::unexpected(AuthError::envelope_crypto("aead::Error"));
    unsigned long long length = 0;
    int rc = crypto_aead_xchacha20poly1305_ietf_encrypt(
        out.ciphertext.data(), &length, data_key.data(), data_key.size(), reinterpret_cast<uint8_t const*>(aad.data()),
        aad.size(), nullptr, out.nonce.data(), kek.data());
    if (rc != 0 || length != wrapped_key_size)
        return std::unexpected(AuthError::envelope_crypto("aead::Error"));
    return out;
}

std::expected<SecretBytes, AuthError> open_envelope(std::span<uint8_t const, nonce_size> nonce,
                                                    std::span<uint8_t const> ciphertext, SecretBytes const& kek,
                                                    std::string_view aad) {
    ensure_sodium();
    // A ciphertext shorter than the 16-byte tag is refused first, because the unsigned subtraction
    // below would wrap: 10 - 16 gives a huge size instead of a negative one.
    if (kek.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES ||
        ciphertext.size() < crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return std::unexpected(AuthError::envelope_auth_failed());
    SecretBytes plain(ciphertext.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long length = 0;
    int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &length, nullptr, ciphertext.data(),
                                                        ciphertext.size(), reinterpret_cast<uint8_t const*>(aad.data()),
                                                        aad.size(), nonce.data(), kek.data());
    if (rc != 0)
        return std::unexpected(AuthError::envelope_auth_failed());
    // The tag has already matched here, so this means that something of another size was sealed
    // under this key, not that the secret was wrong.
    if (length != data_key_size)
        return std::unexpected(AuthError::envelope_crypto(
            "DEK plaintext size " + std::to_string(length) + " bytes, expected " + std::to_string(data_key_size)));
    return plain;
}

std::expected<SecretBytes, AuthError> open_envelope_with_secret(Envelope const& envelope,
                                                                std::span<uint8_t const> secret,
                                                                Argon2Params const& params) {
    auto salt = decode_envelope_salt(envelope.kdf.salt);
    if (!salt)
        return std::unexpected(salt.error());
    // The costs come from `params`, not from those recorded in the envelope; they must equal the
    // ones used at sealing or another key comes out and the tag check fails.
    auto kek = derive_kek(secret, *salt, params);
    if (!kek)
        return std::unexpected(kek.error());
    auto sealed = decode_envelope_nonce_ciphertext(envelope);
    if (!sealed)
        return std::unexpected(sealed.error());
    return open_envelope(sealed->nonce, sealed->ciphertext, *kek, envelope_aad(envelope));
}

std::expected<KeyEnvelopesFile, AuthError> rewrap_primary_envelope(SecretBytes const& data_key,
                                                                   std::span<uint8_t const> new_password,
                                                                   Argon2Params const& params,
                                                                   KeyEnvelopesFile const& file) {
    auto const* primary = find_envelope_by_role(file.envelopes, "primary");
    if (!primary)
        return std::unexpected(AuthError::invalid_credentials());
    auto salt = random_bytes();
    if (!salt)
        return std::unexpected(salt.error());
    auto kek = derive_kek(new_password, *salt, params);
    if (!kek)
        return std::unexpected(kek.error());
    // These two strings must match the ones given to build_envelope below, because opening
    // rebuilds the associated data from the stored type and role.
    auto wrapped = aead_encrypt(data_key, *kek, envelope_aad_v2("password", "primary"));
    if (!wrapped)
        return std::unexpected(wrapped.error());
    auto fresh = build_envelope(primary->id, "password", "primary", *salt, params, wrapped->ciphertext, wrapped->nonce);

    KeyEnvelopesFile out;
    // Versions 1 and 2 give 2, and 3 gives 3. The other envelopes keep their own format, so
    // raising the file's version does not change how they are opened.
    out.version = file.version >= 3 ? file.version : 2;
    for (auto const& envelope : file.envelopes)
        out.envelopes.push_back(envelope.role == "primary" ? fresh : envelope);
    return out;
}

} // namespace varelix
