// The backup file: magic, header length, a compact JSON header that carries the two key
// files in clear, then the database copy sealed with XChaCha20-Poly1305 under a key derived
// from the data key. The associated data binds the payload to the header's exact bytes, so
// any change to the header makes the payload fail to open.
#pragma once

#include "auth/argon2_params.h"
#include "auth/key_envelopes.h"
#include "core/app_error.h"
#include "core/secret.h"

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace varelix::backup {

inline constexpr std::string_view BACKUP_MAGIC = "VRXBKP01";
inline constexpr uint32_t BACKUP_FORMAT_VERSION = 1;
inline constexpr uint32_t MAX_HEADER_BYTES = 1'048'576;
inline constexpr size_t PREFIX_BYTES = 12; // magic and header length
inline constexpr size_t TAG_BYTES = 16;
inline constexpr size_t PAYLOAD_NONCE_BYTES = 24;
inline constexpr size_t BACKUP_KEY_BYTES = 32;
inline constexpr std::string_view APP_VERSION = "1.0.2";
inline constexpr std::string_view PAYLOAD_ALGORITHM = "XChaCha20-Poly1305";

struct PayloadMeta {
    std::string algorithm{PAYLOAD_ALGORITHM};
    std::string nonce; // 48 lower-case hex digits
    uint64_t size = 0;
};

struct BackupHeader {
    uint32_t format_version = BACKUP_FORMAT_VERSION;
    int64_t created_at = 0;
    std::string app_version{APP_VERSION};
    std::string tenant_id; // 32 lower-case hex digits
    Argon2Params argon2_params;
    KeyEnvelopesFile key_envelopes;
    PayloadMeta payload;
};

// Compact JSON, members in their fixed order; a text that is not UTF-8 is the serialiser's error.
[[nodiscard]] std::expected<std::string, std::string> write_backup_header_json(BackupHeader const& header);

[[nodiscard]] SecretBytes derive_backup_key(SecretBytes const& data_key);
[[nodiscard]] std::string backup_aad(std::string_view tenant_id, std::string_view header_bytes);

struct ParsedBackup {
    BackupHeader header;
    std::string_view header_bytes; // borrowed from the file's bytes
    size_t payload_offset = 0;
};
// Every check on bytes in memory; `InvalidInput` with the reader's texts.
[[nodiscard]] std::expected<ParsedBackup, AppError> parse_backup_header(std::string_view file);

[[nodiscard]] std::expected<std::array<uint8_t, PAYLOAD_NONCE_BYTES>, AppError>
decode_payload_nonce(std::string_view nonce_hex);

// What the writer needs besides the plaintext: the session's tenant and data key and the
// auth folder's two files as read.
struct SealInputs {
    std::string tenant_id;
    Argon2Params argon2_params;
    KeyEnvelopesFile key_envelopes;
};
struct SealedBackup {
    std::string bytes;
    int64_t created_at = 0;
};
// The whole file in one buffer reserved at its final size.
[[nodiscard]] std::expected<SealedBackup, AppError> seal_backup(std::string_view plaintext, SealInputs inputs,
                                                                SecretBytes const& data_key);
// The same with the plaintext written by `fill` straight into its place in the file's
// buffer (exactly plaintext_size bytes) and encrypted there: no second copy of it is held.
using PlaintextFill = std::function<std::expected<void, AppError>(std::span<char>)>;
[[nodiscard]] std::expected<SealedBackup, AppError> seal_backup_in_place(uint64_t plaintext_size, SealInputs inputs,
                                                                         SecretBytes const& data_key,
                                                                         PlaintextFill const& fill);

// The database copy inside a parsed file, opened with the unwrapped data key.
[[nodiscard]] std::expected<SecretBytes, AppError> open_backup_payload(std::string_view file, ParsedBackup const& parsed,
                                                                       SecretBytes const& data_key);

} // namespace varelix::backup
