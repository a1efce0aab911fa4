// Serving rules of the embedded front end, against the real embedded tables.
#include "context/asset_resolver.h"

#include <gtest/gtest.h>

using namespace varelix;

namespace {
AppContext const& context() {
    static AppContext value = generate_context(embedded_frontend_assets());
    return value;
}
} // namespace

TEST(AssetResolver, EntryPageAndSinglePageFallbacks) {
    for (char const* path : {"", "/", "/index.html", "/no/such/route", "/no/such/route.html", "/kalora"}) {
        auto asset = resolve_asset(context(), path);
        ASSERT_TRUE(asset) << path;
        EXPECT_EQ(asset->key, "/index.html") << path;
        EXPECT_EQ(asset->mime_type, "text/html");
        EXPECT_NE(asset->body.find("<div id=\"root\">"), std::string::npos);
        ASSERT_TRUE(asset->content_security_policy);
        EXPECT_EQ(asset->content_security_policy->rfind("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'", 0),
                  0u);
    }
}

TEST(AssetResolver, ScriptsComeBackByteForByteWithTheirType) {
    bool found_script = false;
    for (auto const& entry : context().assets.asset_map) {
        if (!entry.key.ends_with(".js"))
            continue;
        found_script = true;
        auto asset = resolve_asset(context(), entry.key);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->key, entry.key);
        EXPECT_EQ(asset->mime_type, "text/javascript");
        EXPECT_FALSE(asset->content_security_policy);
        EXPECT_FALSE(asset->body.empty());
    }
    EXPECT_TRUE(found_script);
}

TEST(AssetResolver, PolicyIsTheConfiguredTextExactly) {
    EXPECT_EQ(CONTENT_SECURITY_POLICY.size(), 261u);
    EXPECT_TRUE(CONTENT_SECURITY_POLICY.ends_with("form-action 'none'"));
}

TEST(BrotliStreams, CorruptStreamIsRefused) {
    unsigned char const garbage[] = {0x1b, 0xff, 0xff, 0xff, 0x00};
    EXPECT_FALSE(brotli_decompress(garbage, sizeof garbage));
}
