// The backup reader's checks, the nonce decoder and the capped read, on bytes made by hand.
#include "backup_files.h"

#include "backup/backup_format.h"
#include "backup/capped_read.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace varelix;
using namespace varelix::backup;
using namespace varelix::testing;

namespace {

std::string header_text() { return *write_backup_header_json(sample_header()); }

// Returns the message of a refusal. The ASSERT macros need a function returning void, so a failed
// expectation does not leave this one; the early return keeps error() from being called on a
// successful parse.
std::string parse_error(std::string const& file) {
    auto parsed = parse_backup_header(file);
    EXPECT_FALSE(parsed);
    if (parsed)
        return {};
    EXPECT_EQ(parsed.error().kind, AppError::Kind::InvalidInput);
    return parsed.error().message;
}

// Lowest byte first: 1'048'577 is 0x100001 and gives 01 00 10 00. The refusal tests use it to
// state lengths that do not match the header that follows.
std::string le32(uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

} // namespace

TEST(BackupHeader, WrittenCompactlyInItsFixedOrderAndReadBack) {
    auto text = header_text();
    // Compared as text, because the order of the members and the absence of spaces would not show
    // in parsed values.
    EXPECT_TRUE(text.starts_with(R"({"format_version":1,"created_at":1767225600000,"app_version":"1.0.2","tenant_id":")"));
    EXPECT_NE(text.find(R"("argon2_params":{"version":1,"algorithm":"Argon2id","argon2_version":19,"memory_cost":65536)"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with(R"("payload":{"algorithm":"XChaCha20-Poly1305","nonce":")" + std::string(48, '1') +
                               R"(","size":3}})"));
    // 16 zero bytes take the place of the tag, and no payload follows although the header states 3
    // bytes. Parsing accepts this: it wants room for the tag, and authentication is left to the
    // opening.
    auto file = backup_bytes(text, std::string(16, '\0'));
    auto parsed = parse_backup_header(file);
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->header_bytes, text);
    // 12 is the 8 bytes of the magic and the 4 of the length.
    EXPECT_EQ(parsed->payload_offset, 12 + text.size());
    EXPECT_EQ(parsed->header.key_envelopes, sample_header().key_envelopes);
    EXPECT_EQ(parsed->header.argon2_params, Argon2Params{});
    EXPECT_EQ(parsed->header.payload.size, 3u);
}

TEST(BackupHeader, RefusalsInTheirOrder) {
    auto text = header_text();
    auto h = static_cast<uint32_t>(text.size());
    auto version_two = text;
    // 18 is the length of "format_version":1 with its quotes, and the new text is as long, so h
    // still fits both.
    version_two.replace(version_two.find("\"format_version\":1"), 18, "\"format_version\":2");
    // The payload is the last member, so cutting at its comma and adding one brace leaves valid
    // JSON that lacks only this member.
    auto without_payload = text.substr(0, text.find(",\"payload\"")) + "}";
    struct Case {
        std::string name;
        std::string file;
        std::string message;
    };
    // Each file is meant to fail one check. 11 bytes is one short of magic and length, 1'048'577
    // is one over 1 MiB, and the 40 spaces keep a file from being refused as too short instead.
    std::vector<Case> cases = {
        {"11 bytes", std::string(backup::BACKUP_MAGIC) + "abc", "fichier de backup tronqué"},
        {"other magic", "VRXBKP02" + le32(h) + text + std::string(16, '\0'),
         "Ce fichier n'est pas une sauvegarde VARELIX (.varelix-backup)"},
        {"H = 0", std::string(backup::BACKUP_MAGIC) + le32(0) + std::string(40, ' '), "header de backup invalide"},
        {"H too large", std::string(backup::BACKUP_MAGIC) + le32(1'048'577) + std::string(40, ' '),
         "header de backup invalide"},
        {"tag one byte short", backup_bytes(text, std::string(15, '\0')), "fichier de backup tronqué"},
        {"format version 2", backup_bytes(version_two, std::string(16, '\0')),
         "Version de backup 2 non supportée par cette version d'VARELIX"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_error(c.file), c.message) << c.name;

    auto missing = parse_error(backup_bytes(without_payload, std::string(16, '\0')));
    EXPECT_TRUE(missing.starts_with("header de backup illisible: ")) << missing;
    EXPECT_NE(missing.find("payload"), std::string::npos) << missing;
    // The extra characters are counted in the length, so they belong to the header and the JSON
    // reader has to reject what follows the closing brace.
    auto trailing = parse_error(backup_bytes(text + " x", std::string(16, '\0')));
    EXPECT_TRUE(trailing.starts_with("header de backup illisible: ")) << trailing;
}

TEST(BackupHeader, LargestHeaderAndExtraMembersAndWhitespaceAreRead) {
    auto text = header_text();
    auto extras = text;
    // 11 is the length of "payload":{ with its quotes, so the unknown member goes in right behind
    // the brace.
    extras.insert(extras.find("\"payload\":{") + 11, R"("note":[1,2],)");
    extras.insert(1, " \t\r\n\"future\":{\"x\":1}, ");
    extras += "\n ";
    EXPECT_TRUE(parse_backup_header(backup_bytes(extras, std::string(16, '\0'))));

    auto padded = text;
    // White space after the closing brace is valid JSON, so the header can be filled up to exactly
    // the limit, which is still accepted.
    padded.append(backup::MAX_HEADER_BYTES - text.size(), ' ');
    auto parsed = parse_backup_header(backup_bytes(padded, std::string(16, '\0')));
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->header_bytes.size(), backup::MAX_HEADER_BYTES);
}

TEST(BackupNonce, DecodingCases) {
    // 48 hex digits make the 24 bytes of an XChaCha20 nonce, in either letter case. 46 digits
    // decode well but give 23 bytes, so that message has no detail after it, unlike a bad letter
    // or an odd count.
    EXPECT_TRUE(decode_payload_nonce(std::string(24, 'a') + std::string(24, 'F')));
    EXPECT_EQ(decode_payload_nonce(std::string(46, 'a')).error().message, "nonce de backup invalide");
    auto bad_letter = decode_payload_nonce(std::string(47, 'a') + "g");
    EXPECT_TRUE(bad_letter.error().message.starts_with("nonce de backup invalide: ")) << bad_letter.error().message;
    auto odd = decode_payload_nonce(std::string(47, 'a'));
    EXPECT_TRUE(odd.error().message.starts_with("nonce de backup invalide: ")) << odd.error().message;
}

TEST(BackupCrypto, AnyChangeToTheStoredHeaderFailsTheOpening) {
    std::string const plaintext = "SQLite format 3 stand-in";
    SecretBytes key(32);
    key.data()[0] = 7;
    auto sealed = seal_backup(plaintext, {std::string(32, 'b'), Argon2Params{}, sample_header().key_envelopes}, key);
    ASSERT_TRUE(sealed);
    auto parsed = parse_backup_header(sealed->bytes);
    ASSERT_TRUE(parsed);
    auto opened = open_backup_payload(sealed->bytes, *parsed, key);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->view(), plaintext);

    auto changed = sealed->bytes;
    auto at = changed.find("Argon2id");
    // The new name is as long as the old one, so the length field and the payload's place stay
    // right and the header still parses. The failure can then come only from the header's bytes
    // being authenticated with the payload.
    changed.replace(at, 8, "Argon2iD");
    auto reparsed = parse_backup_header(changed);
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(open_backup_payload(changed, *reparsed, key).error().message,
              "Sauvegarde corrompue ou altérée (échec d'authentification)");
    SecretBytes other(32);
    EXPECT_FALSE(open_backup_payload(sealed->bytes, *parsed, other));
    EXPECT_NE(derive_backup_key(key).view(), key.view());
}

TEST(CappedRead, AtTheCapIsReadOneByteMoreIsRefused) {
    TempDir dir;
    write_bytes(dir / "f", std::string(1000, 'x'));
    EXPECT_EQ(read_file_capped(dir / "f", 1000)->size(), 1000u);
    auto refused = read_file_capped(dir / "f", 999);
    // The message gives the size found and the cap, and the cap itself is still allowed, as the
    // read above shows.
    EXPECT_EQ(refused.error(), AppError::invalid_input("Base trop volumineuse pour le backup v1 (1000 bytes, max 999) "
                                                       "— le découpage arrivera avec la tranche 2"));
    EXPECT_EQ(read_file_capped(dir / "missing", 10).error().kind, AppError::Kind::Internal);
}

TEST(CappedRead, AFileThatReportsLessThanItHoldsNeverCostsMoreThanTheCap) {
    // The kernel's files report a size of 0 and then deliver: the bytes read are counted.
    auto maps = read_file_capped("/proc/self/maps", MAX_BACKUP_FILE_BYTES);
    ASSERT_TRUE(maps) << maps.error().message;
    // The file has to be longer than the small cap below, or the refusal would prove nothing.
    ASSERT_GT(maps->size(), 100u);
    auto refused = read_file_capped("/proc/self/maps", 100);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.starts_with("Base trop volumineuse pour le backup v1 (")) << refused.error().message;
    // The size of this file changes from run to run, so the text before and after the number is
    // checked and not the number.
    EXPECT_NE(refused.error().message.find(" bytes, max 100)"), std::string::npos) << refused.error().message;
}
