// The byte layout, the header's JSON, the keys and associated data, and the two halves of
// the cryptographic envelope.
#include "backup/backup_format.h"

#include "auth/key_file_json.h"
#include "auth/random_source.h"
#include "core/ids.h"
#include "core/time.h"

#include <blake3.h>
#include <fmt/format.h>
#include <sodium.h>

#include <cstring>

namespace varelix::backup {

namespace {

// Fixed texts of format version 1: changing any of them makes every earlier backup unreadable.
constexpr std::string_view KEY_CONTEXT = "VARELIX backup v1"; // 17 characters
// These pieces are joined into the associated data by `backup_aad`, which writer and reader both
// call; the text itself is not stored in the file.
constexpr std::string_view AAD_SEPARATOR = "|";
constexpr std::string_view TENANT_LABEL = "tenant=";
constexpr std::string_view PURPOSE_LABEL = "purpose=";
constexpr std::string_view PURPOSE_WORD = "db-snapshot"; // 11 characters
constexpr std::string_view HEADER_HASH_LABEL = "header-blake3=";
static_assert(KEY_CONTEXT.size() == 17 && PURPOSE_WORD.size() == 11);

AppError truncated() { return AppError::invalid_input("fichier de backup tronqu\u00e9"); }
AppError unreadable(std::string const& reason) {
    return AppError::invalid_input("header de backup illisible: " + reason);
}

// Starts from the last byte, the most significant one, and shifts it up: the bytes 00 02 00 00
// give 512. The cast to unsigned keeps a byte above 0x7f from being sign-extended. The caller must
// supply at least four bytes.
uint32_t read_le32(std::string_view bytes) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    return value;
}

// Lowest byte first whatever the machine's own byte order, the inverse of `read_le32`: 512 is
// written as 00 02 00 00.
void append_le32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Plain, unkeyed hash as 64 hex digits. Its input here is the header, which lies in clear in the
// file, so the hasher state is not wiped as it is in `derive_backup_key`.
std::string blake3_hex(std::string_view bytes) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, bytes.data(), bytes.size());
    std::array<uint8_t, 32> digest{};
    blake3_hasher_finalize(&hasher, digest.data(), digest.size());
    return to_hex(digest);
}

// The members the header needs beyond the key files' dialect: signed and 64-bit integers.
std::expected<int64_t, std::string> read_i64(KeyRecordReader const& record, std::string_view name) {
    auto field = record.field(name);
    if (!field)
        return std::unexpected(field.error());
    auto const& value = **field;
    // The JSON library counts unsigned values as integers too, so the upper bound needs its own
    // test: 9223372036854775808 is refused here, where the conversion would otherwise turn it
    // negative.
    if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX))
        return value.get<int64_t>();
    return std::unexpected(fmt::format("invalid type for `{}`, expected i64", name));
}

std::expected<uint64_t, std::string> read_u64(KeyRecordReader const& record, std::string_view name) {
    auto field = record.field(name);
    if (!field)
        return std::unexpected(field.error());
    // A negative number is held as signed and a number with a decimal point as floating, so both
    // -1 and 5.0 are refused instead of being converted.
    if ((*field)->is_number_unsigned())
        return (*field)->get<uint64_t>();
    return std::unexpected(fmt::format("invalid type for `{}`, expected u64", name));
}

std::expected<PayloadMeta, std::string> read_payload(KeyFileJson const& value) {
    KeyRecordReader record(value, "PayloadMeta", {"algorithm", "nonce", "size"});
    PayloadMeta out;
    auto algorithm = record.text("algorithm");
    if (!algorithm)
        return std::unexpected(algorithm.error());
    auto nonce = record.text("nonce");
    if (!nonce)
        return std::unexpected(nonce.error());
    auto size = read_u64(record, "size");
    if (!size)
        return std::unexpected(size.error());
    return PayloadMeta{std::move(*algorithm), std::move(*nonce), *size};
}

std::expected<BackupHeader, std::string> read_header(KeyFileJson const& value) {
    KeyRecordReader record(value, "BackupHeader",
                           {"format_version", "created_at", "app_version", "tenant_id", "argon2_params",
                            "key_envelopes", "payload"});
    if (auto checked = record.check(); !checked)
        return std::unexpected(checked.error());
    BackupHeader out;
    auto version = record.u32("format_version");
    if (!version)
        return std::unexpected(version.error());
    out.format_version = *version;
    auto created_at = read_i64(record, "created_at");
    if (!created_at)
        return std::unexpected(created_at.error());
    out.created_at = *created_at;
    auto app_version = record.text("app_version");
    if (!app_version)
        return std::unexpected(app_version.error());
    out.app_version = std::move(*app_version);
    auto tenant_id = record.text("tenant_id");
    if (!tenant_id)
        return std::unexpected(tenant_id.error());
    out.tenant_id = std::move(*tenant_id);
    auto params_field = record.field("argon2_params");
    if (!params_field)
        return std::unexpected(params_field.error());
    auto params = argon2_params_from_json(**params_field);
    // The two nested records report account errors, which are flattened to text here so that the
    // caller can wrap every header fault in the same message.
    if (!params)
        return std::unexpected(auth_error_display(params.error()));
    out.argon2_params = *params;
    auto envelopes_field = record.field("key_envelopes");
    if (!envelopes_field)
        return std::unexpected(envelopes_field.error());
    auto envelopes = key_envelopes_from_json(**envelopes_field);
    if (!envelopes)
        return std::unexpected(auth_error_display(envelopes.error()));
    out.key_envelopes = std::move(*envelopes);
    auto payload_field = record.field("payload");
    if (!payload_field)
        return std::unexpected(payload_field.error());
    auto payload = read_payload(**payload_field);
    if (!payload)
        return std::unexpected(payload.error());
    out.payload = std::move(*payload);
    return out;
}

} // namespace

std::expected<std::string, std::string> write_backup_header_json(BackupHeader const& header) {
    KeyFileJson payload;
    payload["algorithm"] = header.payload.algorithm;
    payload["nonce"] = header.payload.nonce;
    payload["size"] = header.payload.size;
    KeyFileJson json;
    json["format_version"] = header.format_version;
    json["created_at"] = header.created_at;
    json["app_version"] = header.app_version;
    json["tenant_id"] = header.tenant_id;
    json["argon2_params"] = argon2_params_to_json(header.argon2_params);
    json["key_envelopes"] = key_envelopes_to_json(header.key_envelopes);
    json["payload"] = std::move(payload);
    // Serialising throws when a string is not valid UTF-8; the exception is caught here so that
    // callers only have to handle a returned error.
    try {
        return json.dump();
    } catch (nlohmann::json::exception const& error) {
        return std::unexpected(std::string(error.what()));
    }
}

// Deterministic: the same data key gives the same backup key each time, which is what lets a
// backup be opened later with nothing but the unwrapped data key. It also means that the nonce
// alone separates two backups made under one data key.
SecretBytes derive_backup_key(SecretBytes const& data_key) {
    blake3_hasher hasher;
    // The key-derivation mode ties the output to the context text, so this key differs from a
    // plain hash of the data key. The raw variant takes an explicit length and needs no
    // terminating zero.
    blake3_hasher_init_derive_key_raw(&hasher, KEY_CONTEXT.data(), KEY_CONTEXT.size());
    blake3_hasher_update(&hasher, data_key.data(), data_key.size());
    SecretBytes key(BACKUP_KEY_BYTES);
    blake3_hasher_finalize(&hasher, key.data(), key.size());
    // The hasher has absorbed the data key, so its state is as secret as the key and is cleared
    // before the stack frame goes away.
    sodium_memzero(&hasher, sizeof hasher);
    return key;
}

// For a tenant T the result is "VARELIX backup v1|tenant=T|purpose=db-snapshot|header-blake3="
// followed by 64 hex digits. Sealing and opening must build it byte for byte alike, or
// authentication fails.
std::string backup_aad(std::string_view tenant_id, std::string_view header_bytes) {
    return fmt::format("{}{}{}{}{}{}{}{}{}{}", KEY_CONTEXT, AAD_SEPARATOR, TENANT_LABEL, tenant_id, AAD_SEPARATOR,
                       PURPOSE_LABEL, PURPOSE_WORD, AAD_SEPARATOR, HEADER_HASH_LABEL, blake3_hex(header_bytes));
}

std::expected<ParsedBackup, AppError> parse_backup_header(std::string_view file) {
    // Guarantees the 12 bytes that the magic comparison and the length read below rely on.
    if (file.size() < PREFIX_BYTES)
        return std::unexpected(truncated());
    if (file.substr(0, BACKUP_MAGIC.size()) != BACKUP_MAGIC)
        return std::unexpected(
            AppError::invalid_input("Ce fichier n'est pas une sauvegarde VARELIX (.varelix-backup)"));
    uint32_t const header_length = read_le32(file.substr(8, 4));
    // The length comes from the file, so it is bounded before it is used in any sum or to cut the
    // header out.
    if (header_length == 0 || header_length > MAX_HEADER_BYTES)
        return std::unexpected(AppError::invalid_input("header de backup invalide"));
    // Room for the tag is required as well: with a 500-byte header the file needs at least 12 +
    // 500 + 16 = 528 bytes. `open_backup_payload` depends on this when it subtracts the tag size.
    if (file.size() < PREFIX_BYTES + header_length + TAG_BYTES)
        return std::unexpected(truncated());
    // Kept as the exact bytes of the file, since the associated data hashes them; writing the
    // parsed header out again could differ in spacing and break the match. The view also travels
    // in the result, so the file's buffer must outlive it.
    auto header_bytes = file.substr(PREFIX_BYTES, header_length);
    auto json = parse_key_file_json(header_bytes);
    if (!json)
        return std::unexpected(unreadable(json.error()));
    auto header = read_header(*json);
    if (!header)
        return std::unexpected(unreadable(header.error()));
    // Only an exact match passes; older and newer numbers are both refused.
    if (header->format_version != BACKUP_FORMAT_VERSION)
        return std::unexpected(AppError::invalid_input(fmt::format(
            "Version de backup {} non support\u00e9e par cette version d'VARELIX", header->format_version)));
    return ParsedBackup{std::move(*header), header_bytes, PREFIX_BYTES + header_length};
}

std::expected<std::array<uint8_t, PAYLOAD_NONCE_BYTES>, AppError> decode_payload_nonce(std::string_view nonce_hex) {
    if (nonce_hex.size() % 2 != 0)
        return std::unexpected(AppError::invalid_input("nonce de backup invalide: longueur impaire"));
    // The digits are examined before the total length, so a bad character is reported with its
    // zero-based position even when the text is also too short or too long.
    for (size_t i = 0; i < nonce_hex.size(); ++i)
        if (hex_digit_value(nonce_hex[i]) < 0)
            return std::unexpected(AppError::invalid_input(
                fmt::format("nonce de backup invalide: caract\u00e8re non hexad\u00e9cimal \u00e0 la position {}", i)));
    if (nonce_hex.size() != 2 * PAYLOAD_NONCE_BYTES)
        return std::unexpected(AppError::invalid_input("nonce de backup invalide"));
    // The three checks above leave exactly 48 hex digits, which decode to the 24 bytes copied
    // below; this is why the result is used without a test.
    auto decoded = from_hex(nonce_hex);
    std::array<uint8_t, PAYLOAD_NONCE_BYTES> nonce{};
    std::memcpy(nonce.data(), decoded->data(), nonce.size());
    return nonce;
}

// Works in a strict order: the nonce and size go into the header, the header is serialised, its
// bytes feed the associated data and fix where the payload starts, then the plaintext is filled in
// and encrypted. Changing a header field after serialisation would have no effect on the file.
std::expected<SealedBackup, AppError> seal_backup_in_place(uint64_t plaintext_size, SealInputs inputs,
                                                           SecretBytes const& data_key, PlaintextFill const& fill) {
    std::array<uint8_t, PAYLOAD_NONCE_BYTES> nonce{};
    // The key repeats from one backup to the next, so each needs a fresh nonce: reusing one under
    // the same key would break the cipher's secrecy. A random source failure therefore stops the
    // backup.
    if (auto filled = fill_random(nonce); !filled)
        return std::unexpected(AppError::crypto(filled.error().text));
    BackupHeader header;
    // A clock set before 1970 gives 0 instead of a negative time.
    header.created_at = std::max<int64_t>(now_ms(), 0);
    header.tenant_id = std::move(inputs.tenant_id);
    header.argon2_params = std::move(inputs.argon2_params);
    header.key_envelopes = std::move(inputs.key_envelopes);
    header.payload.nonce = to_hex(nonce);
    header.payload.size = plaintext_size;
    auto header_bytes = write_backup_header_json(header);
    if (!header_bytes)
        return std::unexpected(AppError::internal("header serialize: " + header_bytes.error()));
    // The same limit as in `parse_backup_header`, so a header too long to be read back is never
    // written.
    if (header_bytes->size() > MAX_HEADER_BYTES)
        return std::unexpected(AppError::internal("header de backup trop grand"));
    auto aad = backup_aad(header.tenant_id, *header_bytes);

    std::string head(BACKUP_MAGIC);
    append_le32(head, static_cast<uint32_t>(header_bytes->size()));
    head.append(*header_bytes);
    // Prefix plus header: a 500-byte header puts the payload at offset 512, the same sum that the
    // parser computes.
    size_t const payload_offset = head.size();
    std::string out;
    // Every byte is written below: the buffer is not zeroed first.
    out.resize_and_overwrite(payload_offset + plaintext_size + TAG_BYTES, [](char*, size_t size) { return size; });
    std::memcpy(out.data(), head.data(), head.size());
    // An error from `fill` is passed on unchanged and the partly written buffer is dropped.
    if (auto filled = fill(std::span<char>(out.data() + payload_offset, plaintext_size)); !filled)
        return std::unexpected(filled.error());

    // Encrypted where it lies: the cipher reads each block before writing it back.
    auto key = derive_backup_key(data_key);
    auto* payload = reinterpret_cast<unsigned char*>(out.data() + payload_offset);
    unsigned long long sealed_length = 0;
    // The cipher writes as many bytes as the plaintext has and then the 16-byte tag, which takes
    // exactly the tail reserved at the end of the buffer.
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(payload, &sealed_length, payload, plaintext_size,
                                                   reinterpret_cast<unsigned char const*>(aad.data()), aad.size(),
                                                   nullptr, nonce.data(), key.data()) != 0)
        return std::unexpected(AppError::crypto("backup encrypt: \u00e9chec du chiffrement"));
    return SealedBackup{std::move(out), header.created_at};
}

std::expected<SealedBackup, AppError> seal_backup(std::string_view plaintext, SealInputs inputs,
                                                  SecretBytes const& data_key) {
    // The lambda borrows the plaintext view, which is sound because `fill` is called before this
    // function returns. The span it receives has the size passed as first argument, so the copy
    // fits exactly.
    return seal_backup_in_place(plaintext.size(), std::move(inputs), data_key,
                                [plaintext](std::span<char> into) -> std::expected<void, AppError> {
                                    std::memcpy(into.data(), plaintext.data(), plaintext.size());
                                    return {};
                                });
}

// `parsed` must come from `parse_backup_header` on this same file, since its offset and header
// bytes are applied without being checked again.
std::expected<SecretBytes, AppError> open_backup_payload(std::string_view file, ParsedBackup const& parsed,
                                                         SecretBytes const& data_key) {
    auto nonce = decode_payload_nonce(parsed.header.payload.nonce);
    if (!nonce)
        return std::unexpected(nonce.error());
    auto aad = backup_aad(parsed.header.tenant_id, parsed.header_bytes);
    auto key = derive_backup_key(data_key);
    auto sealed = file.substr(parsed.payload_offset);
    // The sealed part ends with the tag, so the plaintext is 16 bytes shorter: 1040 sealed bytes
    // open to 1024.
    SecretBytes plaintext(sealed.size() - TAG_BYTES);
    unsigned long long opened_length = 0;
    // The tag covers both the ciphertext and the associated data, so a wrong data key, an edited
    // header and a damaged payload all end in the same error, and no plaintext is returned.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plaintext.data(), &opened_length, nullptr, reinterpret_cast<unsigned char const*>(sealed.data()),
            sealed.size(), reinterpret_cast<unsigned char const*>(aad.data()), aad.size(), nonce->data(),
            key.data()) != 0)
        return std::unexpected(
            AppError::invalid_input("Sauvegarde corrompue ou alt\u00e9r\u00e9e (\u00e9chec d'authentification)"));
    return plaintext;
}

} // namespace varelix::backup
