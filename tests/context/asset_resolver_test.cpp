// Serving rules of the embedded front end, against the real embedded tables and a small
// table of our own for the fallback order.
#include "context/asset_resolver.h"
#include "plugins/minisign.h"
#include "support/temp_dir.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

using namespace varelix;

namespace {
// Generates one context from the embedded tables and keeps it for the tests that share it. A path
// goes through resolve_asset, which settles on a key, possibly by falling back to the entry page,
// and returns the decompressed body, its type and, for a page, the policy with the script hashes
// added. One test compares the embedded tables with the built files on disk. Another replaces them
// with a small table of its own, where the fallback order and the exact policy can be spelled out.
AppContext const& context() {
    static AppContext value = generate_context(embedded_frontend_assets());
    return value;
}
} // namespace

TEST(AssetResolver, EntryPageAndSinglePageFallbacks) {
    // An unknown route gets the entry page even when it ends in .html, so that routes handled
    // inside the page still load.
    for (char const* path : {"", "/", "/index.html", "/no/such/route", "/no/such/route.html", "/kalora"}) {
        auto asset = resolve_asset(context(), path);
        ASSERT_TRUE(asset) << path;
        EXPECT_EQ(asset->key, "/index.html") << path;
        EXPECT_EQ(asset->mime_type, "text/html");
        EXPECT_NE(asset->body.find("<div id=\"root\">"), std::string::npos);
        ASSERT_TRUE(asset->content_security_policy);
        // rfind with position 0 only tests the start of the string. The check stops there because
        // script hashes follow at that point in the served policy.
        EXPECT_EQ(asset->content_security_policy->rfind("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'", 0),
                  0u);
    }
}

TEST(AssetResolver, ScriptsComeBackByteForByteWithTheirType) {
    // Without this flag the test would pass on a table that holds no script at all.
    bool found_script = false;
    for (auto const& entry : context().assets.asset_map) {
        if (!entry.key.ends_with(".js"))
            continue;
        found_script = true;
        auto asset = resolve_asset(context(), entry.key);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->key, entry.key);
        EXPECT_EQ(asset->mime_type, "text/javascript");
        // The policy goes out with pages only, so a script must come without one.
        EXPECT_FALSE(asset->content_security_policy);
        EXPECT_FALSE(asset->body.empty());
    }
    EXPECT_TRUE(found_script);
}

TEST(AssetResolver, PolicyIsTheConfiguredTextExactly) {
    // The length and the ending pin the configured text, so any edit to the policy has to be
    // repeated here.
    EXPECT_EQ(CONTENT_SECURITY_POLICY.size(), 261u);
    EXPECT_TRUE(CONTENT_SECURITY_POLICY.ends_with("form-action 'none'"));
}

TEST(BrotliStreams, CorruptStreamIsRefused) {
    unsigned char const garbage[] = {0x1b, 0xff, 0xff, 0xff, 0x00};
    // Bad input must be reported through the result; an exception would fail the test as well.
    EXPECT_FALSE(brotli_decompress(garbage, sizeof garbage));
}

namespace {

// Gives the form in which a policy names a script: the word sha256, a dash and the base64 digest,
// all in single quotes. The digest is copied with an explicit length because it may contain zero
// bytes. The crypto library must be initialised before this is called.
std::string sha256_source(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    return "'sha256-" + plugins::base64_encode(std::string(reinterpret_cast<char*>(digest), sizeof digest)) + "'";
}

std::string brotli(std::string_view bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    // Goes in as the room available and comes back as the number of bytes written, which the
    // resize below uses to cut off the unused tail.
    size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<uint8_t const*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("brotli");
    out.resize(size);
    return out;
}

// The environment variable wins when it is set. Otherwise three steps up from this source file's
// path remove the file name, context and tests, which leaves the root.
std::filesystem::path source_root() {
    char const* root = std::getenv("VARELIX_TEST_ROOT");
    return root ? std::filesystem::path(root)
                : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// The script-src directive of a policy, hashes included.
std::string_view script_directive(std::string_view policy) {
    // The result is a view into the policy, without the closing semicolon, so the policy text must
    // outlive it.
    auto at = policy.find("script-src");
    return policy.substr(at, policy.find(';', at) - at);
}

} // namespace

// Checks the embedded tables both ways: each built file must be present and identical, and nothing
// may be listed that has no built file or script behind it.
TEST(EmbeddedAssets, EveryBuiltFileComesBackByteForByteAndEveryScriptCarriesItsHash) {
    ASSERT_GE(sodium_init(), 0);
    auto dist = source_root() / "web" / "dist";
    auto const& assets = context().assets;
    // Collecting the hashes in a set lets the size comparison below reveal a repeated one.
    std::set<std::string> hashes;
    for (auto const& hash : assets.script_hashes)
        hashes.insert(std::string(hash.text));
    EXPECT_EQ(hashes.size(), assets.script_hashes.size()) << "no hash is listed twice";

    std::set<std::string> file_hashes;
    size_t files = 0, fonts = 0;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        // Keys are the path relative to the build folder, with forward slashes and a leading
        // slash.
        auto key = "/" + std::filesystem::relative(entry.path(), dist).generic_string();
        auto body = assets.get(key);
        ASSERT_TRUE(body) << key;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files into the
        // log.
        EXPECT_TRUE(*body == varelix::testing::read_all(entry.path())) << key << " differs from the built file";
        fonts += key.ends_with(".woff2");
        if (key.ends_with(".js") || key.ends_with(".mjs")) {
            file_hashes.insert(sha256_source(*body));
            EXPECT_TRUE(hashes.contains(sha256_source(*body))) << key << " has no hash in the table";
        }
    }
    // Each file on disk was found above, so equal counts mean the table holds no extra entry.
    EXPECT_EQ(assets.asset_map.size(), files);
    EXPECT_GT(fonts, 0u);
    // Every listed hash stands for a script: a script file or an inline script of a page.
    for (auto const& page : assets.page_hashes)
        for (auto const& hash : page.hashes)
            file_hashes.insert(std::string(hash.text));
    // Equality works in both directions: a script without a hash and a hash without a script both
    // fail.
    EXPECT_EQ(hashes, file_hashes);

    // The entry page lists every script hash and none of its own.
    EXPECT_TRUE(assets.hashes_of_page("/index.html").empty());
    // The result is kept in a variable because the directive taken from it below is only a view
    // into its policy.
    auto entry = resolve_asset(context(), "/");
    ASSERT_TRUE(entry && entry->content_security_policy);
    auto directive = script_directive(*entry->content_security_policy);
    for (auto const& hash : hashes)
        EXPECT_NE(directive.find(hash), std::string_view::npos) << hash;
}

TEST(AssetResolver, FallbackOrderAndThePagesOwnHashes) {
    // The compressed bytes are stored beside the body because the table entries only point at
    // them.
    struct File {
        char const* key;
        std::string body;
        std::string compressed;
    };
    std::vector<File> files = {{"/aide.html", "aide.html", {}},
                               {"/aide/guide/index.html", "guide", {}},
                               {"/aide/guide/index/index.html", "guide index folder", {}},
                               {"/aide/index.html", "aide index", {}},
                               {"/assets/app.js", "app()", {}},
                               {"/index.html", "entry", {}}};
    std::vector<AssetEntry> entries;
    // The loop must work on references: the entries point into the strings held by files, which is
    // not changed afterwards and so has to outlive the context.
    for (auto& file : files) {
        file.compressed = brotli(file.body);
        entries.push_back({file.key, reinterpret_cast<unsigned char const*>(file.compressed.data()),
                           file.compressed.size()});
    }
    // Plain labels stand where real hashes would, which makes their order in the policy easy to
    // read. Only the guide page has hashes of its own.
    CspHash const global[] = {{CspHashKind::Script, "'sha256-global'"}};
    CspHash const guide[] = {{CspHashKind::Script, "'sha256-one'"}, {CspHashKind::Script, "'sha256-two'"}};
    PageHashes const pages[] = {{"/aide/guide/index.html", guide}};
    AppContext local = generate_context(FrontendAssets{entries, global, pages});

    // An exact key wins, then the path with .html, then index.html inside that folder, and last
    // the entry page. So /aide finds /aide.html although /aide/index.html exists, while
    // /aide/guide has no .html twin and takes the folder's page. A missing leading slash is
    // supplied.
    struct Case {
        char const* path;
        char const* key;
    } const cases[] = {
        {"/aide/guide/index", "/aide/guide/index.html"}, // key.html before key/index.html
        {"/aide/guide", "/aide/guide/index.html"},
        {"/aide", "/aide.html"},
        {"aide/index.html", "/aide/index.html"},
        {"/AIDE/index.html", "/index.html"}, // keys compare exactly
        {"/assets/app.js", "/assets/app.js"},
        {"/assets/missing.js", "/index.html"},
        {"", "/index.html"},
    };
    for (auto const& c : cases) {
        auto asset = resolve_asset(local, c.path);
        ASSERT_TRUE(asset) << c.path;
        EXPECT_EQ(asset->key, c.key) << c.path;
    }

    auto page = resolve_asset(local, "/aide/guide/index");
    ASSERT_TRUE(page && page->content_security_policy);
    EXPECT_EQ(page->body, "guide");
    // The whole policy is compared: site-wide hashes come first, then the page's own, all at the
    // end of script-src, with the other directives unchanged.
    EXPECT_EQ(*page->content_security_policy,
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-global' 'sha256-one' 'sha256-two'; "
              "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
              "connect-src 'self' ipc: http://ipc.localhost; object-src 'none'; frame-src 'none'; base-uri 'self'; "
              "form-action 'none'");
    auto entry = resolve_asset(local, "/");
    ASSERT_TRUE(entry && entry->content_security_policy);
    // The hashes of the guide page must not leak into the policy of another page.
    EXPECT_EQ(script_directive(*entry->content_security_policy),
              "script-src 'self' 'wasm-unsafe-eval' 'sha256-global'");
    auto script = resolve_asset(local, "/assets/app.js");
    EXPECT_EQ(script->mime_type, "text/javascript");
    EXPECT_FALSE(script->content_security_policy);
}
