// Reader, writer and decoding steps of auth/key_envelopes.json.
#include "auth/key_envelopes.h"

#include "auth/key_file_json.h"
#include "core/private_files.h"
#include "core/atomic_write.h"
#include "core/fs_util.h"
#include "core/ids.h"
#include "core/unicode_text.h"

#include <fmt/format.h>

#include <optional>

namespace varelix {

namespace {

// Decodes hex of either case, with a description of the first fault.
std::expected<std::vector<uint8_t>, std::string> decode_hex(std::string_view text) {
    // All characters are checked before the length, so \"abz\" is reported for 'z' at position 2,
    // not for its odd number of digits. The conversion below can then rely on valid digits.
    for (size_t i = 0; i < text.size(); ++i)
        if (hex_digit_value(text[i]) < 0)
            return std::unexpected(fmt::format("Invalid character '{}' at position {}", text[i], i));
    if (text.size() % 2)
        return std::unexpected(std::string("Odd number of digits"));
    std::vector<uint8_t> out(text.size() / 2);
    // Two digits make one byte, high half first: \"4f\" gives 4 * 16 + 15 = 79.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(hex_digit_value(text[2 * i]) * 16 + hex_digit_value(text[2 * i + 1]));
    return out;
}

// Demands exactly N bytes, with no padding or cutting. For a 32-byte salt, 62 digits decode to 31
// bytes and are refused; `field` names the culprit in the message.
template <size_t N>
std::expected<std::array<uint8_t, N>, AuthError> decode_fixed(std::string_view text, std::string_view field) {
    auto bytes = decode_hex(text);
    if (!bytes)
        return std::unexpected(AuthError::envelopes_file_invalid(fmt::format("{} hex: {}", field, bytes.error())));
    if (bytes->size() != N)
        return std::unexpected(AuthError::envelopes_file_invalid(
            fmt::format("{} length {} bytes, expected {}", field, bytes->size(), N)));
    std::array<uint8_t, N> out{};
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return out;
}

// Every fault of the record layer is a description, prefixed "JSON: " by the caller.
std::expected<KdfParams, std::string> read_kdf(KeyFileJson const& value) {
    KeyRecordReader record(value, "KdfParams", {"algorithm", "salt", "memory_cost", "time_cost", "parallelism"});
    KdfParams out;
    // Fields are read one by one and the first fault ends the reading, so this order decides which
    // fault is described. The salt stays hex text; its digits and length are checked only when the
    // envelope is opened.
    auto algorithm = record.text("algorithm");
    if (!algorithm) return std::unexpected(algorithm.error());
    auto salt = record.text("salt");
    if (!salt) return std::unexpected(salt.error());
    auto memory = record.u32("memory_cost");
    if (!memory) return std::unexpected(memory.error());
    auto time = record.u32("time_cost");
    if (!time) return std::unexpected(time.error());
    auto lanes = record.u32("parallelism");
    if (!lanes) return std::unexpected(lanes.error());
    return KdfParams{*algorithm, *salt, *memory, *time, *lanes};
}

// Like the salt, the nonce is kept as text here and decoded by decode_envelope_nonce_ciphertext.
std::expected<AeadParams, std::string> read_aead(KeyFileJson const& value) {
    KeyRecordReader record(value, "AeadParams", {"algorithm", "nonce"});
    auto algorithm = record.text("algorithm");
    if (!algorithm) return std::unexpected(algorithm.error());
    auto nonce = record.text("nonce");
    if (!nonce) return std::unexpected(nonce.error());
    return AeadParams{*algorithm, *nonce};
}

std::expected<Envelope, std::string> read_envelope(KeyFileJson const& value) {
    KeyRecordReader record(value, "Envelope", {"id", "format", "type", "role", "kdf", "aead", "ciphertext"}, "format");
    Envelope out;
    auto id = record.text("id");
    if (!id) return std::unexpected(id.error());
    out.id = *id;
    auto format_field = record.field("format");
    if (!format_field) return std::unexpected(format_field.error());
    // A null pointer means the field is absent, which is allowed for `format` alone; the envelope
    // then keeps the value its type starts with, and that value later selects the associated data.
    if (*format_field) {
        auto format = record.u32("format");
        if (!format) return std::unexpected(format.error());
        out.format = *format;
    }
    auto type = record.text("type");
    if (!type) return std::unexpected(type.error());
    out.type = *type;
    auto role = record.text("role");
    if (!role) return std::unexpected(role.error());
    out.role = *role;
    auto kdf_field = record.field("kdf");
    if (!kdf_field) return std::unexpected(kdf_field.error());
    // Dereferenced without a null test: this relies on field() reporting a missing `kdf` as an
    // error, so `kdf` must not be made optional without adding a test. The same holds for `aead`
    // below.
    auto kdf = read_kdf(**kdf_field);
    if (!kdf) return std::unexpected(kdf.error());
    out.kdf = *kdf;
    auto aead_field = record.field("aead");
    if (!aead_field) return std::unexpected(aead_field.error());
    auto aead = read_aead(**aead_field);
    if (!aead) return std::unexpected(aead.error());
    out.aead = *aead;
    auto ciphertext = record.text("ciphertext");
    if (!ciphertext) return std::unexpected(ciphertext.error());
    out.ciphertext = *ciphertext;
    return out;
}

std::expected<KeyEnvelopesFile, std::string> read_file_record(KeyFileJson const& value) {
    KeyRecordReader record(value, "KeyEnvelopesFile", {"version", "envelopes"});
    auto version = record.u32("version");
    if (!version) return std::unexpected(version.error());
    auto list = record.field("envelopes");
    if (!list) return std::unexpected(list.error());
    // An empty array passes this test; key_envelopes_from_json refuses it later with its own
    // message.
    if (!(*list)->is_array())
        return std::unexpected(std::string("invalid type for `envelopes`, expected a sequence"));
    KeyEnvelopesFile out{*version, {}};
    for (auto const& item : **list) {
        auto envelope = read_envelope(item);
        // One bad envelope refuses the whole file. Skipping it would lose that envelope at the
        // next rewrite.
        if (!envelope) return std::unexpected(envelope.error());
        out.envelopes.push_back(std::move(*envelope));
    }
    return out;
}

// The names written here must stay those read_envelope asks for, or a saved file could not be read
// back. `format` is always written, even if the envelope was read without it.
KeyFileJson envelope_to_json(Envelope const& e) {
    KeyFileJson kdf;
    kdf["algorithm"] = e.kdf.algorithm;
    kdf["salt"] = e.kdf.salt;
    kdf["memory_cost"] = e.kdf.memory_cost;
    kdf["time_cost"] = e.kdf.time_cost;
    kdf["parallelism"] = e.kdf.parallelism;
    KeyFileJson aead;
    aead["algorithm"] = e.aead.algorithm;
    aead["nonce"] = e.aead.nonce;
    KeyFileJson out;
    out["id"] = e.id;
    out["format"] = e.format;
    out["type"] = e.type;
    out["role"] = e.role;
    out["kdf"] = std::move(kdf);
    out["aead"] = std::move(aead);
    out["ciphertext"] = e.ciphertext;
    return out;
}

} // namespace

std::expected<KeyEnvelopesFile, AuthError> parse_key_envelopes(std::string_view text) {
    auto json = parse_key_file_json(text);
    if (!json)
        return std::unexpected(AuthError::envelopes_file_invalid("JSON: " + json.error()));
    return key_envelopes_from_json(*json);
}

// The records are read before the version is judged, so a version 3 file of the same shape is
// reported as unsupported, while one with a missing field is reported as a JSON fault. An accepted
// file has version 1 or 2 and at least one envelope.
std::expected<KeyEnvelopesFile, AuthError> key_envelopes_from_json(KeyFileJson const& json) {
    auto file = read_file_record(json);
    if (!file)
        return std::unexpected(AuthError::envelopes_file_invalid("JSON: " + file.error()));
    if (file->version != 1 && file->version != 2)
        return std::unexpected(AuthError::unsupported_format_version(file->version));
    if (file->envelopes.empty())
        return std::unexpected(AuthError::envelopes_file_invalid("au moins une enveloppe requise"));
    // The two expected types differ in their error, so the value is moved out into a new one; this
    // avoids copying the envelopes.
    return std::move(*file);
}

std::expected<KeyEnvelopesFile, AuthError> read_key_envelopes_file(std::filesystem::path const& path) {
    auto text = read_file_text(path);
    if (!text)
        return std::unexpected(AuthError::io(text.error()));
    // Reported as an Io error, like a failed read, so malformed text never reaches the JSON
    // parser.
    if (!is_valid_utf8(*text))
        return std::unexpected(AuthError::io("stream did not contain valid UTF-8"));
    return parse_key_envelopes(*text);
}

KeyFileJson key_envelopes_to_json(KeyEnvelopesFile const& file) {
    KeyFileJson json;
    json["version"] = file.version;
    // Set before the loop so that a file without envelopes still gets a list, `[]`.
    json["envelopes"] = KeyFileJson::array();
    for (auto const& envelope : file.envelopes)
        json["envelopes"].push_back(envelope_to_json(envelope));
    return json;
}

std::expected<std::string, AuthError> key_envelopes_to_text(KeyEnvelopesFile const& file) {
    auto text = pretty_key_file_json(key_envelopes_to_json(file));
    if (!text)
        return std::unexpected(AuthError::envelopes_file_invalid("JSON serialize: " + text.error()));
    return std::move(*text);
}

std::expected<void, AuthError> write_key_envelopes_file(std::filesystem::path const& path,
                                                        KeyEnvelopesFile const& file) {
    std::error_code ec;
    // A bare file name has no parent, and then there is no folder to create.
    if (path.has_parent_path()) {
        auto created = create_private_folders(path.parent_path());
        if (!created)
            return std::unexpected(AuthError::io(created.error()));
    }
    // The full text is ready before the file is touched, so a serialising failure leaves the
    // previous envelopes in place.
    auto text = key_envelopes_to_text(file);
    if (!text)
        return std::unexpected(text.error());
    auto interim = path;
    // Only the last extension is replaced: key_envelopes.json becomes key_envelopes.json.new. The
    // interim file is thus in the same folder as its target.
    interim.replace_extension("json.new");
    auto written = write_file_atomically(path, *text, interim);
    if (!written)
        return std::unexpected(AuthError::io(written.error()));
    return {};
}

// Returns the first match, or null when no envelope has the role. The pointer leads into the
// caller's vector: it dangles once that vector is destroyed or reallocated, so do not pass a
// temporary.
Envelope const* find_envelope_by_role(std::vector<Envelope> const& envelopes, std::string_view role) {
    for (auto const& envelope : envelopes)
        if (envelope.role == role)
            return &envelope;
    return nullptr;
}

std::expected<std::array<uint8_t, salt_size>, AuthError> decode_envelope_salt(std::string_view salt_hex) {
    return decode_fixed<salt_size>(salt_hex, "kdf.salt");
}

// Both parts must have their exact size. The nonce is decoded first, so its fault is the one
// reported when both are bad.
std::expected<NonceAndCiphertext, AuthError> decode_envelope_nonce_ciphertext(Envelope const& envelope) {
    auto nonce = decode_fixed<nonce_size>(envelope.aead.nonce, "aead.nonce");
    if (!nonce)
        return std::unexpected(nonce.error());
    auto ciphertext = decode_fixed<wrapped_key_size>(envelope.ciphertext, "ciphertext");
    if (!ciphertext)
        return std::unexpected(ciphertext.error());
    return NonceAndCiphertext{*nonce, *ciphertext};
}

// Password and primary give \"varelix-key-envelope-v2|type=password|role=primary\". The tag covers
// these bytes, so changing even one character makes existing format 2 envelopes impossible to
// open.
std::string envelope_aad_v2(std::string_view type, std::string_view role) {
    return fmt::format("varelix-key-envelope-v2|type={}|role={}", type, role);
}

std::string envelope_aad(Envelope const& envelope) {
    // Formats 0 and 1 use empty associated data, so their type and role are not covered by the
    // tag; from format 2 on, altering either one makes opening fail.
    if (envelope.format <= 1)
        return {};
    return envelope_aad_v2(envelope.type, envelope.role);
}

Envelope build_envelope(std::string id, std::string type, std::string role, std::span<uint8_t const, salt_size> salt,
                        Argon2Params const& params, std::span<uint8_t const, wrapped_key_size> wrapped,
                        std::span<uint8_t const, nonce_size> nonce) {
    Envelope out;
    out.id = std::move(id);
    // Always 2, which makes envelope_aad choose the v2 text. `wrapped` must therefore have been
    // sealed with envelope_aad_v2 for this same type and role.
    out.format = 2;
    out.type = std::move(type);
    out.role = std::move(role);
    // Records the costs the caller derived with, but not the output length. Hex doubles the sizes:
    // a 32-byte salt becomes 64 digits and a 24-byte nonce 48.
    out.kdf = {"Argon2id", to_hex(salt), params.memory_cost, params.time_cost, params.parallelism};
    out.aead = {"XChaCha20-Poly1305", to_hex(nonce)};
    out.ciphertext = to_hex(wrapped);
    return out;
}

} // namespace varelix
