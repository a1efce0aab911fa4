// The two key files: exact bytes written, what the readers accept and refuse, and the
// decoding texts of the opening steps.
#include "auth/argon2_params.h"
#include "auth/key_envelopes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace varelix;
using varelix::testing::read_all;
using varelix::testing::TempDir;
using varelix::testing::write_all;

namespace {

// Expected bytes for a default-constructed Argon2Params: two-space indent, this key order and
// nothing after the closing brace. ReaderRefusals cuts its broken inputs out of the same text, so
// a change of spacing here also breaks the search strings it uses.
constexpr char const* default_params_text = R"({
  "version": 1,
  "algorithm": "Argon2id",
  "argon2_version": 19,
  "memory_cost": 65536,
  "time_cost": 3,
  "parallelism": 4,
  "output_len": 32
})";

std::string hex_of(size_t bytes, char digit = 'a') { return std::string(bytes * 2, digit); }

Envelope sample_envelope(std::string role, uint32_t format = 2) {
    // Braced initialisers run left to right, so the type is chosen from role before std::move
    // empties it; the comparison must stay ahead of the move. A role other than "primary" gives
    // the type "recovery-phrase". The 32-byte salt and 48-byte ciphertext are the lengths the
    // decoders ask for.
    return Envelope{"0190c1e2-0000-7000-8000-000000000001",
                    format,
                    role == "primary" ? "password" : "recovery-phrase",
                    std::move(role),
                    {"Argon2id", hex_of(32), 65536, 3, 4},
                    {"XChaCha20-Poly1305", hex_of(24, 'b')},
                    hex_of(48, 'c')};
}

std::string envelope_json(std::string const& members) {
    return R"({"version": 2, "envelopes": [{)" + members + "}]}";
}

// This memory_cost of 8 is far below the floor of 8192 that the parameters file must respect, yet
// the envelope parser takes it: parsing does not apply those bounds.
std::string const kdf_json = R"("kdf": {"algorithm": "Argon2id", "salt": ")" + hex_of(32) +
                             R"(", "memory_cost": 8, "time_cost": 1, "parallelism": 1})";
std::string const aead_json = R"("aead": {"algorithm": "XChaCha20-Poly1305", "nonce": ")" + hex_of(24) + R"("})";
// Strings at namespace scope in one file are initialised in order of definition, so this has to
// stay after kdf_json and aead_json. It starts without a comma; the members a caller puts in front
// must end with one.
std::string const tail_json = kdf_json + ", " + aead_json + R"(, "ciphertext": ")" + hex_of(48) + R"(")";

} // namespace

TEST(Argon2ParamsFile, DefaultsWrittenByteForByte) {
    TempDir dir;
    auto path = dir / "auth/argon2_params.json";
    ASSERT_TRUE(write_argon2_params_file(path, Argon2Params{}));
    EXPECT_EQ(read_all(path), default_params_text);
    auto read = read_argon2_params(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Argon2Params{});
}

TEST(Argon2ParamsFile, ReaderRefusals) {
    // Replaces the first match of from. A string that is not in the default text makes find return
    // npos and replace throw std::out_of_range, so a stale case fails loudly instead of testing
    // the unbroken text. The leading quote in "version" keeps it from matching inside
    // argon2_version.
    auto with = [](std::string const& from, std::string const& to) {
        std::string text = default_params_text;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The kind tells at which stage a text is refused. 3.0, -3 and 4294967296, one more than a
    // uint32_t can hold, fail as JSON, while a time_cost of 1000 is a well-formed number and fails
    // on the bounds as InvalidParams.
    struct Case {
        std::string text;
        AuthError::Kind kind;
        std::string message; // payload text, or empty
        uint64_t number = 0;
    } const cases[] = {
        {"{", AuthError::Kind::ParamsJsonInvalid, ""},
        {std::string(default_params_text) + " x", AuthError::Kind::ParamsJsonInvalid, ""},
        {with("\"version\": 1", "\"version\": 1, \"version\": 1"), AuthError::Kind::ParamsJsonInvalid,
         "duplicate field `version`"},
        {with("\"time_cost\": 3", "\"time_cost\": 3.0"), AuthError::Kind::ParamsJsonInvalid, ""},
        {with("\"time_cost\": 3", "\"time_cost\": -3"), AuthError::Kind::ParamsJsonInvalid, ""},
        {with("\"time_cost\": 3", "\"time_cost\": 4294967296"), AuthError::Kind::ParamsJsonInvalid, ""},
        {with(",\n  \"output_len\": 32", ""), AuthError::Kind::ParamsJsonInvalid, "missing field `output_len`"},
        {with("\"version\": 1", "\"version\": 2"), AuthError::Kind::UnsupportedFormatVersion, "", 2},
        {with("\"argon2_version\": 19", "\"argon2_version\": 16"), AuthError::Kind::UnknownArgon2Version, "", 16},
        {with("\"Argon2id\"", "\"argon2id\""), AuthError::Kind::UnknownAlgorithm, "argon2id"},
        // Cost bounds: a crafted file asks neither for gigabytes nor for almost no work.
        {with("65536", "4194304"), AuthError::Kind::InvalidParams, "memory_cost 4194304 KiB hors bornes (8192 à 1048576)"},
        {with("65536", "16"), AuthError::Kind::InvalidParams, "memory_cost 16 KiB hors bornes (8192 à 1048576)"},
        {with("\"time_cost\": 3", "\"time_cost\": 0"), AuthError::Kind::InvalidParams, "time_cost 0 hors bornes (1 à 16)"},
        {with("\"time_cost\": 3", "\"time_cost\": 1000"), AuthError::Kind::InvalidParams, ""},
        {with("\"parallelism\": 4", "\"parallelism\": 16777215"), AuthError::Kind::InvalidParams, ""},
    };
    for (auto const& c : cases) {
        auto read = parse_argon2_params(c.text);
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error().kind, c.kind) << c.text;
        if (!c.message.empty()) {
            EXPECT_NE(read.error().text.find(c.message), std::string::npos) << read.error().text;
        }
        EXPECT_EQ(read.error().number, c.number);
    }
}

TEST(Argon2ParamsFile, LenientForms) {
    // Keys in any order, unknown keys ignored, the array form, white space around.
    auto shuffled = parse_argon2_params(
        R"( {"output_len":32,"extra":[1,2],"parallelism":4,"time_cost":3,"memory_cost":65536,"argon2_version":19,"algorithm":"Argon2id","version":1} )");
    ASSERT_TRUE(shuffled);
    EXPECT_EQ(*shuffled, Argon2Params{});
    // Positions follow the key order of the written file: version, algorithm, argon2_version,
    // memory_cost, time_cost, parallelism, output_len. 8192 and 1 are the lowest memory_cost and
    // time_cost allowed, so this also shows that the lower bounds are inclusive.
    auto array = parse_argon2_params(R"([1, "Argon2id", 19, 8192, 1, 1, 32])");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->memory_cost, 8192u);
}

TEST(Argon2ParamsFile, UnreadableOrNotUtf8IsIo) {
    TempDir dir;
    EXPECT_EQ(read_argon2_params(dir / "absent.json").error().kind, AuthError::Kind::Io);
    // The byte 0xff cannot occur in UTF-8. The encoding is judged before the JSON, otherwise this
    // text, which lacks fields too, would come back as ParamsJsonInvalid.
    write_all(dir / "bad.json", std::string("{\"algorithm\": \"\xff\"}"));
    EXPECT_EQ(read_argon2_params(dir / "bad.json").error().kind, AuthError::Kind::Io);
}

TEST(KeyEnvelopesFile, PrettyFormRoundTripsAndHasNoFinalNewline) {
    TempDir dir;
    KeyEnvelopesFile file{2, {sample_envelope("primary"), sample_envelope("recovery")}};
    auto path = dir / "auth/key_envelopes.json";
    ASSERT_TRUE(write_key_envelopes_file(path, file));
    auto text = read_all(path);
    std::string const first_envelope = "{\n  \"version\": 2,\n  \"envelopes\": [\n    {\n      \"id\": "
                                       "\"0190c1e2-0000-7000-8000-000000000001\",\n      \"format\": 2,\n      "
                                       "\"type\": \"password\",\n      \"role\": \"primary\",\n      \"kdf\": {\n "
                                       "       \"algorithm\": \"Argon2id\",\n        \"salt\": \"";
    EXPECT_EQ(text.substr(0, first_envelope.size()), first_envelope);
    // The last 11 characters are the closing of the envelope (5), a newline, the closing of the
    // list (3), a newline and the final brace, so a trailing newline would shift the slice and
    // fail.
    EXPECT_EQ(text.substr(text.size() - 11), "    }\n  ]\n}");
    for (auto const& entry : std::filesystem::directory_iterator(dir / "auth"))
        EXPECT_EQ(entry.path().filename(), "key_envelopes.json") << "no interim file left";
    auto read = read_key_envelopes_file(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, file);
}

TEST(KeyEnvelopesFile, ReaderRulesAndRefusals) {
    // An envelope without a format counts as format 1 even inside a version 2 file: the file's
    // version does not fill in for it.
    auto missing_format = parse_key_envelopes(envelope_json(R"("id": "x", "type": "password", "role": "primary", )" + tail_json));
    ASSERT_TRUE(missing_format);
    EXPECT_EQ(missing_format->envelopes[0].format, 1u);

    // The envelope, its kdf and its aead may each be a plain array, with values in the order of
    // the object's keys. Format 3 is accepted although the file says version 1, while a file
    // version of 3 is refused below.
    auto array_form = parse_key_envelopes(R"({"version": 1, "envelopes": [["x", 3, "password", "primary", [ "Argon2id", ")" +
                                          hex_of(32) + R"(", 8, 1, 1], ["XChaCha20-Poly1305", ")" + hex_of(24) + R"("], ")" +
                                          hex_of(48) + R"("]]})");
    ASSERT_TRUE(array_form) << array_form.error().text;
    EXPECT_EQ(array_form->envelopes[0].format, 3u);

    struct Case {
        std::string text;
        AuthError want;
    } const cases[] = {
        {R"({"version": 3, "envelopes": []})", AuthError::unsupported_format_version(3)},
        {R"({"version": 2, "envelopes": []})", AuthError::envelopes_file_invalid("au moins une enveloppe requise")},
        {envelope_json(R"("id": "x", "role": "a", "type": "password", "role": "primary", )" + tail_json),
         AuthError::envelopes_file_invalid("JSON: duplicate field `role`")},
        {envelope_json(R"("id": "x", "type": "password", )" + tail_json),
         AuthError::envelopes_file_invalid("JSON: missing field `role`")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_key_envelopes(c.text).error(), c.want) << c.text;
    // Both the missing fields and the second value make this text invalid; the test fixes the kind
    // and the prefix and leaves the rest of the wording open.
    EXPECT_EQ(parse_key_envelopes("{} {}").error().kind, AuthError::Kind::EnvelopesFileInvalid);
    EXPECT_EQ(parse_key_envelopes("{} {}").error().text.substr(0, 6), "JSON: ");
}

TEST(KeyEnvelopesFile, UnknownKeysDisappearOnRewrite) {
    TempDir dir;
    auto read = parse_key_envelopes(envelope_json(R"("id": "x", "format": 2, "note": "hi", "type": "password", "role": "primary", )" +
                                                  tail_json));
    ASSERT_TRUE(read);
    ASSERT_TRUE(write_key_envelopes_file(dir / "key_envelopes.json", *read));
    EXPECT_EQ(read_all(dir / "key_envelopes.json").find("note"), std::string::npos);
}

// What an interrupted write of an older version left at the fixed interim name (a folder,
// a torn file) neither blocks the next write nor is taken for it.
TEST(KeyEnvelopesFile, LeftoversAtTheInterimNameDoNotDisturbAWrite) {
    TempDir dir;
    auto path = dir / "key_envelopes.json";
    KeyEnvelopesFile file{2, {sample_envelope("primary")}};
    ASSERT_TRUE(write_key_envelopes_file(path, file));
    std::filesystem::create_directory(dir / "key_envelopes.json.new");
    file.envelopes.push_back(sample_envelope("recovery"));
    // Succeeds with a folder occupying the interim name; the count of two below proves that the
    // new content, not the earlier one-envelope file, is in place.
    ASSERT_TRUE(write_key_envelopes_file(path, file));
    EXPECT_EQ(read_key_envelopes_file(path)->envelopes.size(), 2u);
    std::filesystem::remove(dir / "key_envelopes.json.new");
    write_all(dir / "key_envelopes.json.new", "{\"torn");
    file.envelopes.pop_back();
    ASSERT_TRUE(write_key_envelopes_file(path, file));
    EXPECT_EQ(read_key_envelopes_file(path)->envelopes.size(), 1u);
    // The torn file is still there byte for byte, so the write neither reused nor cleaned up that
    // name.
    EXPECT_EQ(read_all(dir / "key_envelopes.json.new"), "{\"torn");
}

TEST(EnvelopeDecoding, SaltNonceCiphertextTexts) {
    auto upper = decode_envelope_salt(hex_of(32, 'A'));
    ASSERT_TRUE(upper);
    EXPECT_EQ((*upper)[0], 0xaa);
    EXPECT_EQ(decode_envelope_salt(hex_of(31)).error(),
              AuthError::envelopes_file_invalid("kdf.salt length 31 bytes, expected 32"));
    // "zz" is also too short for a salt, so getting the hex text shows that the digits are checked
    // before the length.
    EXPECT_EQ(decode_envelope_salt("zz").error().text.substr(0, 13), "kdf.salt hex:");

    auto envelope = sample_envelope("primary");
    envelope.ciphertext = hex_of(32);
    EXPECT_EQ(decode_envelope_nonce_ciphertext(envelope).error(),
              AuthError::envelopes_file_invalid("ciphertext length 32 bytes, expected 48"));
    // The ciphertext is still too short at this point, so the nonce error shows that the nonce is
    // decoded first.
    envelope.aead.nonce = "g" + hex_of(23);
    EXPECT_EQ(decode_envelope_nonce_ciphertext(envelope).error().text.substr(0, 15), "aead.nonce hex:");
}

TEST(EnvelopeAad, EmptyBeforeFormatTwoThenBindsTypeAndRole) {
    EXPECT_EQ(envelope_aad(sample_envelope("primary", 0)), "");
    EXPECT_EQ(envelope_aad(sample_envelope("primary", 1)), "");
    auto v2 = envelope_aad(sample_envelope("primary", 2));
    EXPECT_EQ(v2, envelope_aad(sample_envelope("primary", 3)));
    // The type changes along with the role here, from password to recovery-phrase; the search
    // below then shows that the type goes in as readable text.
    EXPECT_NE(v2, envelope_aad(sample_envelope("recovery", 2)));
    EXPECT_NE(v2.find("password"), std::string::npos);
}
