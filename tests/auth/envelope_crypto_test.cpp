// Key derivation and envelope wrapping: parameter refusals, associated-data binding,
// the re-wrap of the primary envelope, and a check against independent implementations
// (Debian's argon2 tool and python3-nacl).
#include "auth/envelope_crypto.h"
#include "auth/kdf.h"
#include "core/ids.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace varelix;
using varelix::testing::TempDir;
using varelix::testing::write_all;

namespace {

// Cheap but valid costs for every case that is not about the costs themselves.
Argon2Params cheap() { return Argon2Params{1, "Argon2id", 19, 8192, 1, 1, 32}; }

// Gives the letters A to Z followed by A to F, 32 bytes in all. Being fixed, it lets the outside
// tool derive the same key from the same salt.
std::array<uint8_t, 32> fixed_salt() {
    std::array<uint8_t, 32> salt{};
    for (size_t i = 0; i < salt.size(); ++i)
        salt[i] = static_cast<uint8_t>('A' + i % 26); // printable, so the argon2 tool can take it
    return salt;
}

std::span<uint8_t const> bytes_of(std::string_view text) {
    return {reinterpret_cast<uint8_t const*>(text.data()), text.size()};
}

// A recognisable key whose bytes all differ: the values run from 1 to 31 * 7 + 1 = 218 and so fit
// a byte without wrapping.
SecretBytes data_key() {
    SecretBytes key(32);
    for (size_t i = 0; i < 32; ++i)
        key.data()[i] = static_cast<uint8_t>(i * 7 + 1);
    return key;
}

// Builds an envelope step by step: the password gives the wrapping key, that key encrypts the data
// key, and the result is packed with a new id. Formats 0 and 1 are sealed without associated data,
// later ones with their type and role.
Envelope wrap(SecretBytes const& dek, std::string_view password, std::string type, std::string role,
              uint32_t format = 2) {
    auto salt = fixed_salt();
    auto kek = derive_kek(bytes_of(password), salt, cheap());
    EXPECT_TRUE(kek);
    std::string aad = format >= 2 ? envelope_aad_v2(type, role) : std::string();
    auto wrapped = aead_encrypt(dek, *kek, aad);
    EXPECT_TRUE(wrapped);
    auto envelope = build_envelope(hyphenated(new_uuid_v7()), std::move(type), std::move(role), salt, cheap(),
                                   wrapped->ciphertext, wrapped->nonce);
    // build_envelope takes no format, so it is set afterwards. It must agree with the associated
    // data chosen above, since opening goes by this field.
    envelope.format = format;
    return envelope;
}

} // namespace

TEST(DeriveKek, ParameterAndDerivationRefusals) {
    auto salt = fixed_salt();
    struct Case {
        uint32_t memory, time, lanes, output;
        AuthError::Kind want;
    } const cases[] = {
        {16, 1, 4, 32, AuthError::Kind::InvalidParams}, // below 8 × lanes
        {7, 1, 1, 32, AuthError::Kind::InvalidParams},
        {64, 0, 1, 32, AuthError::Kind::InvalidParams},
        {64, 1, 0, 32, AuthError::Kind::InvalidParams},
        {64, 1, 1, 2, AuthError::Kind::InvalidParams},
        {64, 1, 1, 16, AuthError::Kind::Derivation},
        {64, 1, 1, 64, AuthError::Kind::Derivation},
    };
    for (auto const& c : cases) {
        auto kek = derive_kek(bytes_of("pw"), salt, Argon2Params{1, "Argon2id", 19, c.memory, c.time, c.lanes, c.output});
        ASSERT_FALSE(kek) << c.memory << " " << c.time << " " << c.lanes << " " << c.output;
        EXPECT_EQ(kek.error().kind, c.want);
        EXPECT_FALSE(kek.error().text.empty());
    }
    // The same input must give the same key each time, or no envelope could be opened again; a
    // single trailing space must give another.
    auto a = derive_kek(bytes_of("pw"), salt, cheap());
    auto b = derive_kek(bytes_of("pw"), salt, cheap());
    auto c = derive_kek(bytes_of("pw "), salt, cheap());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->view(), b->view());
    EXPECT_NE(a->view(), c->view());
}

TEST(EnvelopeOpening, AssociatedDataBindsTypeAndRole) {
    auto dek = data_key();
    auto params = cheap();
    auto v2 = wrap(dek, "secret", "password", "primary");
    auto opened = open_envelope_with_secret(v2, bytes_of("secret"), params);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->view(), dek.view());

    EXPECT_EQ(open_envelope_with_secret(v2, bytes_of("Secret"), params).error(), AuthError::envelope_auth_failed());
    // The ciphertext and the password are unchanged, but the role is part of the authenticated
    // data, so an envelope relabelled for another role must not open.
    auto moved = v2;
    moved.role = "recovery";
    EXPECT_EQ(open_envelope_with_secret(moved, bytes_of("secret"), params).error(), AuthError::envelope_auth_failed());
    // Formats from 2 upward use the same associated data and the format number is not part of it,
    // so raising it to 3 changes nothing. Lowering it to 1 drops the associated data, and the tag
    // no longer matches.
    auto format3 = v2;
    format3.format = 3;
    EXPECT_TRUE(open_envelope_with_secret(format3, bytes_of("secret"), params));
    auto downgraded = v2;
    downgraded.format = 1;
    EXPECT_EQ(open_envelope_with_secret(downgraded, bytes_of("secret"), params).error(),
              AuthError::envelope_auth_failed());

    auto v1 = wrap(dek, "secret", "password", "primary", 1); // no associated data
    EXPECT_TRUE(open_envelope_with_secret(v1, bytes_of("secret"), params));
    auto v0 = v1;
    v0.format = 0;
    EXPECT_TRUE(open_envelope_with_secret(v0, bytes_of("secret"), params));
}

TEST(EnvelopeRewrap, PrimaryReplacedEverywhereOthersKept) {
    auto dek = data_key();
    auto primary = wrap(dek, "old", "password", "primary", 1);
    auto recovery = wrap(dek, "phrase", "recovery-phrase", "recovery", 1);
    recovery.kdf.salt = std::string(64, 'A'); // upper case stays as it was: the envelope is copied
    // The primary envelope is listed twice on purpose: both places must receive the same new
    // envelope, while the recovery one between them keeps its position, its content and its format
    // 1.
    KeyEnvelopesFile v1{1, {primary, recovery, primary}};

    auto rewrapped = rewrap_primary_envelope(dek, bytes_of("new"), cheap(), v1);
    ASSERT_TRUE(rewrapped);
    EXPECT_EQ(rewrapped->version, 2u);
    ASSERT_EQ(rewrapped->envelopes.size(), 3u);
    auto const& fresh = rewrapped->envelopes[0];
    EXPECT_EQ(fresh, rewrapped->envelopes[2]);
    EXPECT_EQ(rewrapped->envelopes[1], recovery);
    // The id stays because it is still the same envelope to its owner; the salt and nonce must be
    // new, as the password behind them is.
    EXPECT_EQ(fresh.id, primary.id);
    EXPECT_EQ(fresh.format, 2u);
    EXPECT_NE(fresh.kdf.salt, primary.kdf.salt);
    EXPECT_NE(fresh.aead.nonce, primary.aead.nonce);
    EXPECT_EQ(open_envelope_with_secret(fresh, bytes_of("new"), cheap())->view(), dek.view());
    EXPECT_FALSE(open_envelope_with_secret(fresh, bytes_of("old"), cheap()));

    KeyEnvelopesFile v7{7, {primary}};
    // The file version is raised to at least 2 but not lowered: 1 became 2 above, and 7 stays 7.
    EXPECT_EQ(rewrap_primary_envelope(dek, bytes_of("new"), cheap(), v7)->version, 7u);
    // Without a primary envelope there is nothing to replace, and the call reports that instead of
    // adding one.
    KeyEnvelopesFile only_recovery{2, {recovery}};
    EXPECT_EQ(rewrap_primary_envelope(dek, bytes_of("new"), cheap(), only_recovery).error(),
              AuthError::invalid_credentials());
}

// Our Argon2id and XChaCha20-Poly1305 against someone else's: the argon2 command-line tool
// derives the key, PyNaCl opens the envelope with our associated data.
TEST(EnvelopeOpening, IndependentToolsOpenOurEnvelope) {
    TempDir dir;
    auto dek = data_key();
    auto envelope = wrap(dek, "mot de passe é", "password", "primary");
    auto salt = fixed_salt();
    // The tool's options must match cheap(): "-v 13" is hexadecimal for version 19, and "-m 13" is
    // a power of two, 2^13 = 8192 KiB. Changing the costs there means changing them here too.
    write_all(dir / "check.py", R"(
import subprocess, sys
from nacl.bindings import crypto_aead_xchacha20poly1305_ietf_decrypt as open_box
salt, nonce, ciphertext, aad = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
kek = subprocess.run(["argon2", salt.encode(), "-id", "-v", "13", "-t", "1", "-m", "13", "-p", "1", "-l", "32", "-r"],
                     input="mot de passe é".encode(), capture_output=True, check=True).stdout.strip()
print(open_box(bytes.fromhex(ciphertext), aad.encode(), bytes.fromhex(nonce), bytes.fromhex(kek.decode())).hex())
)");
    std::string command = "/usr/bin/python3 " + (dir / "check.py").string() + " '" +
                          std::string(salt.begin(), salt.end()) + "' " + envelope.aead.nonce + " " +
                          envelope.ciphertext + " '" + envelope_aad(envelope) + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    // The expected answer is 64 hexadecimal digits and a newline, 65 bytes, well within the
    // buffer.
    auto got = std::string(buffer, std::fread(buffer, 1, sizeof buffer - 1, pipe));
    // A non-zero status means the script failed: check=True turns a failed argon2 run into an
    // exception, and PyNaCl raises one when the tag does not match. Both tools must be installed
    // for this test to pass.
    ASSERT_EQ(::pclose(pipe), 0) << got;
    EXPECT_EQ(got, to_hex(dek.bytes()) + "\n");
}
