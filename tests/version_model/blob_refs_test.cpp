// The blob reference walks, without a database: what is externalised, the compact form, and
// which strings count as references when a version is read.
#include "version_model/blob_refs.h"

#include <gtest/gtest.h>

using namespace varelix;
using nlohmann::json;

namespace {

// The size is that of the whole string, including the 22 characters of the prefix: 4096 gives 4074
// fill characters. A size under 22 would cut the prefix itself.
std::string data_url(size_t bytes, char fill = 'A') {
    std::string text = "data:image/png;base64,";
    text.resize(bytes, fill);
    return text;
}

std::string reference_to(std::string const& data) { return std::string(blob_prefix) + blake3_hex(data); }

// The returned function holds a reference to the pairs, so the vector must outlive it. An unknown
// hash gives a successful empty optional, not an error, which leaves the reader to decide what a
// missing blob means.
BlobLookup lookup_in(std::vector<BlobPair> const& pairs) {
    return [&pairs](std::string const& hash) -> std::expected<std::optional<std::string>, CommandError> {
        for (auto const& pair : pairs)
            if (pair.hash == hash)
                return pair.data;
        return std::optional<std::string>{};
    };
}

} // namespace

// Blobs are found again by this hash, so a change of algorithm or of letter case would leave
// references already written without a match.
TEST(BlobRefs, Blake3HexIsTheStandardDigest) {
    // The published BLAKE3 digest of the empty input.
    EXPECT_EQ(blake3_hex(""), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

TEST(BlobRefs, OnlyLargeDataStringValuesAreExternalised) {
    std::string at_threshold = data_url(4096);
    // The limit is inclusive: 4095 characters stay in place and 4096 are moved out. "upper" and
    // "blank" are well above it, at 5005 and 5006, so only the way they begin keeps them in: the
    // match is case-sensitive and skips no leading space.
    json value = {{"small", data_url(4095)},
                  {"big", at_threshold},
                  {"upper", "DATA:" + std::string(5000, 'x')},
                  {"blank", " data:" + std::string(5000, 'x')},
                  {data_url(5000), "a key is never externalised"}};
    // The walk rewrites the value in place, so a copy is needed to compare the untouched strings
    // afterwards.
    json original = value;
    std::vector<BlobPair> pairs;
    externalize_data_urls(value, pairs);

    ASSERT_EQ(pairs, (std::vector<BlobPair>{{blake3_hex(at_threshold), at_threshold}}));
    EXPECT_EQ(value["big"], reference_to(at_threshold));
    // The prefix has 13 characters and the hex digest 64, hence 77 whatever the size of the data.
    EXPECT_EQ(value["big"].get<std::string>().size(), 77u);
    for (auto const* key : {"small", "upper", "blank"})
        EXPECT_EQ(value[key], original[key]) << key;
    EXPECT_EQ(value[data_url(5000)], "a key is never externalised");
}

TEST(BlobRefs, SameDataTwiceGivesTwoReferencesAndOnePair) {
    std::string image = data_url(5000);
    json value = {{"content", {{{"src", image}}, {{"src", image}}, {{"src", data_url(5000, 'B')}}}}};
    std::vector<BlobPair> pairs;
    externalize_data_urls(value, pairs);
    // Three strings are replaced but only two differ, so the repeated image adds no second pair.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].data, image); // first met first
    EXPECT_EQ(value["content"][0]["src"], value["content"][1]["src"]);
}

TEST(BlobRefs, ReadingPutsDataBackInCompactSortedForm) {
    std::string image = data_url(5000);
    // The json type keeps object keys sorted, so "a" is dumped before "z". Starting from that form
    // is what lets the round trip be compared byte for byte; other spacing or key order would not
    // come back.
    std::string original = json({{"z", 1}, {"a", {image, "text"}}}).dump(); // compact, keys sorted
    json stored = json::parse(original);
    std::vector<BlobPair> pairs;
    externalize_data_urls(stored, pairs);
    auto restored = inline_blob_refs_with(write_compact(stored), lookup_in(pairs));
    ASSERT_TRUE(restored) << restored.error().message;
    EXPECT_EQ(*restored, original);

    // Without the prefix anywhere the content is not even parsed: byte for byte.
    std::string spaced = "{ \"b\" : 1,\n \"a\" : [ 2 ] }";
    EXPECT_EQ(inline_blob_refs_with(spaced, lookup_in(pairs)).value(), spaced);
    // With the prefix inside a longer string: same values, rewritten compact and sorted.
    EXPECT_EQ(inline_blob_refs_with(R"({ "b" : "voir varelix-blob:x", "a" : 1 })", lookup_in(pairs)).value(),
              R"({"a":1,"b":"voir varelix-blob:x"})");
}

TEST(BlobRefs, OnlyAnExactReferenceIsLookedUp) {
    std::vector<BlobPair> none;
    // Text a user typed that merely starts with the prefix is content, not a reference.
    for (std::string const& typed :
         std::vector<std::string>{"varelix-blob:", "varelix-blob:hello", "varelix-blob:" + std::string(64, 'A'),
                                  "varelix-blob:" + std::string(63, 'a'), "varelix-blob:" + std::string(65, 'a')}) {
        // A reference is the prefix followed by exactly 64 lowercase hex digits. The cases miss
        // this in turn by having no digits, other letters, uppercase, one digit too few and one
        // too many. The lookup knows no hash, so treating any of them as a reference would fail
        // the read.
        auto read = inline_blob_refs_with(json::array({typed}).dump(), lookup_in(none));
        ASSERT_TRUE(read) << typed << ": " << read.error().message;
        EXPECT_EQ(*read, json::array({typed}).dump());
    }
    // Sixty-four times 'f' is a well-formed hash that no pair holds. The read must then fail and
    // name the hash, rather than return the content with the reference still in it.
    std::string missing(64, 'f');
    auto read = inline_blob_refs_with(json::array({"varelix-blob:" + missing}).dump(), lookup_in(none));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), CommandError::internal("contenu de version introuvable : " + missing));
}

TEST(BlobRefs, AContentWithThePrefixThatIsNotJsonIsUnreadable) {
    std::vector<BlobPair> none;
    // The prefix is needed in this text: without it the content would be returned as it stands,
    // never parsed, and the bad JSON would go unnoticed.
    auto read = inline_blob_refs_with("{not json varelix-blob:", lookup_in(none));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, CommandError::Kind::Internal);
    EXPECT_TRUE(read.error().message.starts_with("version illisible : ")) << read.error().message;
}
