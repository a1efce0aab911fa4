// Keying a connection with the data key and the set-up every pooled connection receives.
// The key goes to SQLCipher as a raw 256-bit key (no passphrase derivation), and the text
// that carries it is wiped and never logged.
#pragma once

#include "core/app_error.h"
#include "core/secret.h"
#include "db/connection.h"

#include <expected>

namespace varelix::db {

inline constexpr std::string_view pool_target = "varelix_desktop_lib::db::pool";

// PRAGMA key with the raw key, busy time-out 5 s, then the two checks: cipher_version must
// answer (Crypto "SQLCipher non disponible (cipher_version vide) : …") and the schema must
// be readable (Crypto "Clé SQLCipher invalide ou DB corrompue : …", a wrong key).
[[nodiscard]] std::expected<void, AppError> apply_cipher_key(Connection& connection, SecretBytes const& key);

// Key, then WAL, synchronous NORMAL, foreign keys on, 64 MiB cache, memory temp store, and
// the SQL function tenant_id_hex.
[[nodiscard]] std::expected<void, AppError> init_pooled_connection(Connection& connection, SecretBytes const& key);

// tenant_id_hex(x): NULL → NULL; a 16-byte blob → its hyphenated lower-case UUID form;
// anything else fails the statement with a French text.
[[nodiscard]] std::expected<void, AppError> register_tenant_id_hex(Connection& connection);

} // namespace varelix::db
