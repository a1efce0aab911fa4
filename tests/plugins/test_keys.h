// A minisign key pair made for one test run with libsodium, and signatures in the minisign
// file format: the tests never use (and the repository never holds) a committed private key.
#pragma once

#include "plugins/minisign.h"

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

namespace varelix::testing {

// Makes a new libsodium key pair and writes its public key and signatures as base64 of minisign
// text files. Both forms carry the same random key id ahead of their key or signature bytes, so a
// verifier can tell a signature made by another key. Build one object per signer, and take the
// setting and the signatures from that same object.
struct TestSigningKey {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
    std::array<unsigned char, 8> key_id{};

    TestSigningKey() {
        // sodium_init() returns 1 when already initialised, so later keys in the same run pass;
        // only a negative result is a failure.
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium");
        crypto_sign_keypair(public_key.data(), secret_key.data());
        randombytes_buf(key_id.data(), key_id.size());
    }
    // sodium_memzero is used because a plain memset before destruction may be optimised away.
    ~TestSigningKey() { sodium_memzero(secret_key.data(), secret_key.size()); }

    // The public-key file as base64, the form the configuration carries.
    [[nodiscard]] std::string pubkey_setting() const {
        // Two tag bytes, 8 id bytes and 32 key bytes make 42, or 56 base64 characters.
        std::string raw = "Ed";
        raw.append(reinterpret_cast<char const*>(key_id.data()), key_id.size());
        raw.append(reinterpret_cast<char const*>(public_key.data()), public_key.size());
        std::string file = "untrusted comment: minisign public key (test)\n" + plugins::base64_encode(raw) + "\n";
        return plugins::base64_encode(file);
    }

    // The signature file of `data` as base64 ("ED" prehashed, or the legacy "Ed").
    [[nodiscard]] std::string sign(std::string_view data, bool prehashed = true,
                                   std::string trusted_comment = "timestamp:1700000000\tfile:varelix") const {
        std::array<unsigned char, 64> digest{};
        auto const* message = reinterpret_cast<unsigned char const*>(data.data());
        unsigned long long length = data.size();
        if (prehashed) {
            crypto_generichash(digest.data(), digest.size(), message, data.size(), nullptr, 0);
            // From here the 64-byte digest is signed in place of the data, so `digest` must
            // outlive this block.
            message = digest.data();
            length = digest.size();
        }
        std::array<unsigned char, 64> signature{};
        crypto_sign_detached(signature.data(), nullptr, message, length, secret_key.data());
        std::string line = prehashed ? "ED" : "Ed";
        line.append(reinterpret_cast<char const*>(key_id.data()), key_id.size());
        line.append(reinterpret_cast<char const*>(signature.data()), signature.size());
        // The second signature covers the first signature's 64 bytes followed by the trusted
        // comment, so changing either one breaks it.
        std::string global_message(reinterpret_cast<char const*>(signature.data()), signature.size());
        global_message += trusted_comment;
        std::array<unsigned char, 64> global{};
        crypto_sign_detached(global.data(), nullptr, reinterpret_cast<unsigned char const*>(global_message.data()),
                             global_message.size(), secret_key.data());
        std::string file = "untrusted comment: signature from minisign secret key\n" + plugins::base64_encode(line) +
                           "\ntrusted comment: " + trusted_comment + "\n" +
                           plugins::base64_encode(std::string(reinterpret_cast<char const*>(global.data()), 64)) +
                           "\n";
        return plugins::base64_encode(file);
    }
};

} // namespace varelix::testing
