// Minisign files read and checked with libsodium (base64, BLAKE2b-512, Ed25519).
#include "plugins/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace varelix::plugins {

namespace {

constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment: ";
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

bool sodium_ready() {
    // sodium_init returns 0 the first time, 1 when already initialised and -1 on failure.
    static bool const ready = sodium_init() >= 0;
    return ready;
}

// The file's lines without their line ends ("\r\n" accepted); a last empty line dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into `text`, which must outlive them.
    std::vector<std::string_view> lines;
    // "a\n" gives one line, since nothing remains after the line end, while "a\n\nb" gives three,
    // the middle one empty.
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Copies exactly N bytes, N coming from the target array. There is no bounds check, so callers
// test the decoded size first.
template <size_t N>
void copy_into(std::array<std::uint8_t, N>& target, std::string const& bytes, size_t offset) {
    std::memcpy(target.data(), bytes.data() + offset, N);
}

} // namespace

std::expected<std::string, std::string> base64_decode(std::string_view text) {
    if (!sodium_ready())
        return std::unexpected(std::string("libsodium indisponible"));
    // Room for the largest possible result: 56 characters give 45 bytes, enough for the 42 of a
    // public key. The extra 3 cover a text whose length is not a multiple of 4.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    char const* end = nullptr;
    // Because `end` is passed, libsodium reports success even when it stops at a foreign
    // character. Comparing `end` with the end of the text is what rejects trailing characters,
    // spaces and line ends included.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::unexpected(std::string("base64 invalide"));
    bytes.resize(length);
    return bytes;
}

std::string base64_encode(std::string_view bytes) {
    (void)sodium_ready();
    // The computed length counts the final NUL: 3 bytes need 4 characters plus 1. The resize below
    // removes it.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view file_text) {
    auto lines = lines_of(file_text);
    if (lines.size() != 2 || !lines[0].starts_with(UNTRUSTED_PREFIX))
        return std::unexpected(std::string("clé publique : deux lignes attendues (commentaire, clé)"));
    auto bytes = base64_decode(lines[1]);
    if (!bytes)
        return std::unexpected("clé publique : " + bytes.error());
    // 42 bytes are the 2 of the algorithm, the 8 of the key id and the 32 of the Ed25519 key,
    // hence the offsets 2 and 10 below.
    if (bytes->size() != 42 || bytes->compare(0, 2, "Ed") != 0)
        return std::unexpected(std::string("clé publique : ce n'est pas une clé Ed25519 minisign"));
    MinisignPublicKey key;
    copy_into(key.key_id, *bytes, 2);
    copy_into(key.key, *bytes, 10);
    return key;
}

// For a key file that was itself base64-encoded as a whole: the outer layer is removed here, and
// the parser decodes the key line inside it.
std::expected<MinisignPublicKey, std::string> decode_minisign_public_key(std::string_view base64_text) {
    auto file = base64_decode(base64_text);
    if (!file)
        return std::unexpected("clé publique : " + file.error());
    return parse_minisign_public_key(*file);
}

std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text) {
    auto lines = lines_of(file_text);
    if (lines.size() != 4 || !lines[0].starts_with(UNTRUSTED_PREFIX) || !lines[2].starts_with(TRUSTED_PREFIX))
        return std::unexpected(std::string("signature : quatre lignes attendues"));
    auto bytes = base64_decode(lines[1]);
    // 74 bytes are the 2 of the algorithm, the 8 of the key id and the 64 of the signature.
    if (!bytes || bytes->size() != 74)
        return std::unexpected(std::string("signature : ligne de signature illisible"));
    MinisignSignature signature;
    auto algorithm = bytes->substr(0, 2);
    // The two markers differ only in the case of the second letter. "ED" means the signature
    // covers the BLAKE2b-512 digest of the data, "Ed" the data itself.
    if (algorithm == "ED")
        signature.prehashed = true;
    else if (algorithm == "Ed")
        signature.prehashed = false;
    else
        return std::unexpected(std::string("signature : algorithme inconnu"));
    copy_into(signature.key_id, *bytes, 2);
    copy_into(signature.signature, *bytes, 10);
    // Kept without its prefix and line end, because the global signature covers exactly this text.
    signature.trusted_comment = std::string(lines[2].substr(TRUSTED_PREFIX.size()));
    auto global = base64_decode(lines[3]);
    if (!global || global->size() != 64)
        return std::unexpected(std::string("signature : signature globale illisible"));
    copy_into(signature.global_signature, *global, 0);
    return signature;
}

std::expected<MinisignSignature, std::string> decode_minisign_signature(std::string_view base64_text) {
    auto file = base64_decode(base64_text);
    if (!file)
        return std::unexpected("signature : " + file.error());
    return parse_minisign_signature(*file);
}

// Succeeds only if the key id, the signature of the data and the global signature all match. The
// trusted comment should not be relied on before this has returned success.
std::expected<void, std::string> verify_minisign(MinisignPublicKey const& key, MinisignSignature const& signature,
                                                 std::string_view data) {
    if (!sodium_ready())
        return std::unexpected(std::string("libsodium indisponible"));
    // Gives a clear message for a wrong key; the proof itself comes from the two signature checks
    // below.
    if (key.key_id != signature.key_id)
        return std::unexpected(std::string("signée par une autre clé"));

    // Declared outside the branch because `message` may point into it until the verification is
    // done.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    auto const* message = reinterpret_cast<unsigned char const*>(data.data());
    unsigned long long message_length = data.size();
    if (signature.prehashed) {
        crypto_generichash(digest.data(), digest.size(), message, data.size(), nullptr, 0);
        message = digest.data();
        message_length = digest.size();
    }
    if (crypto_sign_verify_detached(signature.signature.data(), message, message_length, key.key.data()) != 0)
        return std::unexpected(std::string("le contenu ne correspond pas à la signature"));

    // The global signature covers the 64 raw signature bytes followed by the comment, 74 bytes for
    // a comment of 10. This ties the comment to this signature, so one taken from another file
    // fails.
    std::string global_message(reinterpret_cast<char const*>(signature.signature.data()), signature.signature.size());
    global_message += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<unsigned char const*>(global_message.data()),
                                    global_message.size(), key.key.data()) != 0)
        return std::unexpected(std::string("commentaire de confiance altéré"));
    return {};
}

} // namespace varelix::plugins
