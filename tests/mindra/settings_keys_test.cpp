// The settings and key commands through the dispatcher, on a real encrypted database and a
// real keyring.
#include "mindra/mindra_factory.h"
#include "mindra/provider_keys.h"
#include "platform/keychain.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// The stored binding of the OpenAI-compatible key, or the keychain's text.
std::string keychain_binding(SessionFixture& s) {
    // The entry name starts with the tenant, so each tenant has a binding of its own. On failure
    // the keychain's error text is returned, which lets a test compare a missing entry as a plain
    // string.
    auto stored = platform::keychain_read(mindra::KEYCHAIN_SERVICE, s.conn().tenant_hex() + ":openai_compatible:host");
    return stored ? *stored : stored.error();
}

} // namespace

TEST(MindraSettings, NeverSavedThenSavedAndReadBack) {
    SessionFixture s;
    // With no saved row the command still answers: level N0, no provider text and a time of 0.
    EXPECT_EQ(s.ok("cmd_mindra_get_settings").dump(), R"({"level":"N0","providers_json":null,"updated_at":0})");
    auto saved = s.ok("cmd_mindra_set_settings", {{"input", {{"level", "N1"}, {"providers_json", "[1, 2]"}}}});
    // The text comes back exactly as given, space included, and at N1 an array is accepted
    // although it names no provider.
    EXPECT_EQ(saved["providers_json"], "[1, 2]");
    EXPECT_EQ(s.ok("cmd_mindra_get_settings"), saved);
    // A save without the text erases it.
    EXPECT_TRUE(s.ok("cmd_mindra_set_settings", {{"input", {{"level", "N2"}}}})["providers_json"].is_null());
    EXPECT_TRUE(s.ok("cmd_mindra_get_settings")["providers_json"].is_null());
}

TEST(MindraSettings, RefusalsWriteNothing) {
    SessionFixture s;
    // This first save is what the refused ones below must leave in place.
    set_mindra(s, "N1", {{"ollama", {{"model", "m"}}}});
    // Builds a JSON string of exactly `size` bytes, two of them quotes. It is valid JSON, so only
    // its length can get it refused.
    auto padded = [](size_t size) { return "\"" + std::string(size - 2, 'x') + "\""; };
    struct Case {
        std::string level;
        std::string text;
        char const* error; // nullptr: saved
    };
    // 65537 is one byte over the limit. An empty text is refused as invalid JSON, unlike a missing
    // one, which erases the stored text. At N2 an OpenAI-compatible entry needs a model and an
    // address that passes the URL rules.
    for (auto const& [level, text, error] : std::vector<Case>{
             {"N1", padded(65537), "providers_json too large (max 65536 bytes)"},
             {"N1", "", "invalid providers_json"},
             {"N2", R"({"openai_compatible":{}})",
              "Modèle obligatoire pour un fournisseur compatible OpenAI (ex. mistral-large-latest). Saisissez-le dans "
              "MINDRA → N2."},
             {"N2", R"({"openai_compatible":{"model":"m","base_url":"http://example.com"}})",
              "URL refusée : « example.com » n'est pas un hôte local, https est obligatoire (http n'est accepté que "
              "pour un serveur local ou sur votre réseau privé)."},
         }) {
        auto refused = s.error("cmd_mindra_set_settings", {{"input", {{"level", level}, {"providers_json", text}}}});
        EXPECT_EQ(refused, (json{{"kind", "InvalidInput"}, {"message", error}}));
    }
    EXPECT_EQ(s.ok("cmd_mindra_get_settings")["providers_json"], R"({"ollama":{"model":"m"}})");
    // Exactly 65536 bytes are accepted. In the second text the OpenAI-compatible entry has no
    // model and a bad address, but it is not checked when an anthropic entry stands beside it.
    for (auto const& text : {padded(65536), std::string(R"({"anthropic":{},"openai_compatible":{"base_url":"ftp://x"}})")})
        s.ok("cmd_mindra_set_settings", {{"input", {{"level", "N2"}, {"providers_json", text}}}});
    // At N1 the same faulty entry is stored without a check, as no cloud provider is used at that
    // level.
    s.ok("cmd_mindra_set_settings",
         {{"input", {{"level", "N1"}, {"providers_json", R"({"openai_compatible":{"base_url":"ftp://x"}})"}}}});
}

TEST(MindraSettings, EveryCommandNeedsASession) {
    SessionFixture s;
    s.logout();
    // The comparison is with the whole object, so this error carries a kind and no message.
    json session_required = {{"kind", "SessionRequired"}};
    // The arguments are well formed, which leaves the missing session as the reason for each
    // refusal.
    for (auto const& [command, args] : std::vector<std::pair<std::string, json>>{
             {"cmd_mindra_get_settings", json::object()},
             {"cmd_mindra_set_settings", {{"input", {{"level", "N0"}}}}},
             {"cmd_mindra_chat", {{"input", chat_input("x")}}},
             {"cmd_mindra_run_task", {{"input", {{"task", "free"}, {"input", "x"}}}}},
             {"cmd_mindra_list_local_models", {{"baseUrl", "http://127.0.0.1:1"}}},
             {"cmd_mindra_has_api_key", {{"provider", "anthropic"}}},
             {"cmd_mindra_set_api_key", {{"provider", "anthropic"}, {"apiKey", "k"}}},
             {"cmd_mindra_delete_api_key", {{"provider", "anthropic"}}},
             {"cmd_mindra_list_audit_log", json::object()},
             {"cmd_mindra_clear_audit_log", json::object()}})
        EXPECT_EQ(s.error(command, args), session_required) << command;
    // The provider name is checked before the session.
    EXPECT_EQ(s.error("cmd_mindra_has_api_key", {{"provider", "  Foo "}})["message"],
              "fournisseur cloud inconnu : « foo » (attendu : anthropic | openrouter | openai_compatible)");
}

TEST(MindraKeys, StoreAskAndDelete) {
    SessionFixture s;
    // Provider names are trimmed and lower-cased before use, so " OpenRouter " and "openrouter"
    // mean the same key.
    EXPECT_EQ(s.ok("cmd_mindra_has_api_key", {{"provider", " OpenRouter "}}), false);
    // Deleting a key that was never stored succeeds and answers null.
    EXPECT_TRUE(s.ok("cmd_mindra_delete_api_key", {{"provider", "openrouter"}}).is_null());
    set_key(s, "openrouter", "  sk-1  ");
    EXPECT_EQ(s.ok("cmd_mindra_has_api_key", {{"provider", "openrouter"}}), true);
    // A key of nothing but whitespace is refused after trimming, and the check that follows shows
    // that the earlier key is still there.
    EXPECT_EQ(s.error("cmd_mindra_set_api_key", {{"provider", "openrouter"}, {"apiKey", " \n "}}),
              (json{{"kind", "InvalidInput"}, {"message", "clé API vide"}}));
    EXPECT_EQ(s.ok("cmd_mindra_has_api_key", {{"provider", "openrouter"}}), true);
    // Keys belong to one tenant.
    s.login_as(new_uuid_v7());
    EXPECT_EQ(s.ok("cmd_mindra_has_api_key", {{"provider", "openrouter"}}), false);
    s.login_as(s.tenant_id());
    s.ok("cmd_mindra_delete_api_key", {{"provider", "openrouter"}});
    EXPECT_EQ(s.ok("cmd_mindra_has_api_key", {{"provider", "openrouter"}}), false);
}

// The binding is the origin of the server: scheme, host and port, without the path. Each step
// saves the settings first and the key second, so that the binding is taken from the settings just
// stored.
TEST(MindraKeys, TheOpenAiCompatibleKeyIsBoundToTheServerOfTheSettings) {
    SessionFixture s;
    auto missing = "No matching entry found in secure storage";
    set_mindra(s, "N2", {{"openai_compatible", {{"model", "m"}, {"base_url", "https://Example.com:8443/v1/"}}}});
    set_key(s, "openai_compatible", "sk-a");
    // The host is lower-cased and the path dropped, while 8443 stays because it is not the default
    // port of https.
    EXPECT_EQ(keychain_binding(s), "https://example.com:8443");
    set_mindra(s, "N2", {{"openai_compatible", {{"model", "m"}, {"base_url", "https://example.com:443/v1"}}}});
    set_key(s, "openai_compatible", "sk-a");
    // Port 443 is the default for https and is left out, so an address with it and one without it
    // give the same binding.
    EXPECT_EQ(keychain_binding(s), "https://example.com");
    // The Anthropic key leaves the binding alone; at N1 there is no server, so no binding.
    set_key(s, "anthropic", "sk-b");
    EXPECT_EQ(keychain_binding(s), "https://example.com");
    set_mindra(s, "N1", nullptr);
    set_key(s, "openai_compatible", "sk-a");
    // Saving the key with no server configured removes the old binding; it would otherwise still
    // name the former server.
    EXPECT_EQ(keychain_binding(s), missing);
    // Puts a binding back first, so that the deletion has both a key and a binding to remove.
    set_mindra(s, "N2", {{"openai_compatible", {{"model", "m"}, {"base_url", "https://example.com/v1"}}}});
    set_key(s, "openai_compatible", "sk-a");
    s.ok("cmd_mindra_delete_api_key", {{"provider", "openai_compatible"}});
    EXPECT_EQ(keychain_binding(s), missing);
    EXPECT_EQ(s.ok("cmd_mindra_has_api_key", {{"provider", "openai_compatible"}}), false);
}
