// The address rules as pure functions: which hosts count as local, what a runtime or
// provider base URL may be, and that the address used is the one that was checked.
#include "mindra/settings.h"
#include "mindra/url_rules.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::mindra;

TEST(MindraUrlRules, LocalOrPrivateHosts) {
    struct Case {
        char const* host;
        bool local;
    };
    for (auto [host, local] : std::initializer_list<Case>{
             {"LOCALHOST", true}, {"[::1]", true}, {"fd00::1", true}, {"fe80::2", true}, {"169.254.3.4", true},
             {"172.31.0.1", true}, {"10.1.2.3", true}, {"127.0.0.2", true}, {"192.168.1.9", true},
             {"::ffff:192.168.0.1", true}, {"172.32.0.1", false}, {"8.8.8.8", false}, {"example.com", false},
             {"printer.local", false}, {"::ffff:8.8.8.8", false}, {"2001:db8::1", false}, {"", false}})
        EXPECT_EQ(is_local_or_private_host(host), local) << host;
}

TEST(MindraUrlRules, OllamaBaseUrls) {
    struct Case {
        char const* text;
        char const* result; // the address used, or the refusal
        bool ok;
    };
    // Kept in a named string because the case below holds only a pointer to its text, which must
    // stay alive through the loop.
    std::string refused_public = "Hôte Ollama refusé : « 8.8.8.8 ». Le niveau N1 (local) n'autorise qu'un serveur local "
                                 "ou sur votre réseau privé — vos données ne partent jamais sur Internet.";
    for (auto [text, result, ok] : std::initializer_list<Case>{
             {"  http://192.168.1.20:11434///  ", "http://192.168.1.20:11434", true},
             {"http://LOCALHOST:11434", "http://localhost:11434", true},
             {"https://[::1]:8443/base/", "https://[::1]:8443/base", true},
             {"", "URL Ollama vide", false},
             {"HTTP://localhost", "URL Ollama invalide (attendu http(s)://…)", false},
             {"ftp://localhost", "URL Ollama invalide (attendu http(s)://…)", false},
             {"http:///api", "URL Ollama sans hôte", false},
             {"http://", "URL Ollama invalide (attendu http(s)://…)", false},
             {"http://8.8.8.8:11434", refused_public.c_str(), false},
             {"https://example.com", "Hôte Ollama refusé : « example.com ». Le niveau N1 (local) n'autorise qu'un "
                                     "serveur local ou sur votre réseau privé — vos données ne partent jamais sur "
                                     "Internet.", false},
             // Text a lax reader could take for a local host while a request would go elsewhere.
             {"http://localhost\\@8.8.8.8", "URL Ollama invalide", false},
             {"http://user:pw@localhost:11434", "URL Ollama invalide", false},
             {"http://local\thost:11434", "URL Ollama invalide", false},
         }) {
        auto checked = validate_ollama_url(text);
        EXPECT_EQ(checked.has_value(), ok) << text;
        // The result holds either the cleaned address or the refusal, so one column of the table
        // serves for both.
        EXPECT_EQ(checked ? *checked : checked.error(), result) << text;
    }
}

TEST(MindraUrlRules, HttpsOrLoopbackAndOrigin) {
    for (auto [url, expected] : std::initializer_list<std::pair<char const*, bool>>{
             {"https://api.example.com/v1", true}, {"http://127.0.0.5:80", true}, {"http://[::1]:9", true},
             {"http://LocalHost:1", true}, {"http://192.168.1.2/v1", false}, {"not a url", false}})
        EXPECT_EQ(is_https_or_loopback(url), expected) << url;
    // The default port disappears and the host is lower-cased, so two spellings of one server
    // compare equal. Port 11434 is not the default for http and stays.
    EXPECT_EQ(url_origin("https://Example.com:443/v1"), "https://example.com");
    EXPECT_EQ(url_origin("http://10.0.0.2:11434/v1"), "http://10.0.0.2:11434");
    // Text that is no URL gives an empty origin and not an error.
    EXPECT_EQ(url_origin("::"), "");
}

TEST(MindraUrlRules, OpenAiCompatibleBaseUrls) {
    // Goes through the provider text as the settings store it. The model is filled in, so only the
    // address can cause a refusal.
    auto resolve = [](std::string const& base) {
        nlohmann::json providers = {{"openai_compatible", {{"model", "m"}, {"base_url", base}}}};
        return resolve_cloud_provider({MindraLevel::N2, providers.dump(), 0});
    };
    struct Case {
        char const* base;
        char const* error; // nullptr: accepted
    };
    for (auto [base, error] : std::initializer_list<Case>{
             {"", "URL de base du fournisseur vide (ex. https://api.mistral.ai/v1)"},
             {"https://a b", "URL de base du fournisseur invalide"},
             {"http://u:p@example.com/v1", "L'URL de base ne doit pas contenir d'identifiants : la clé se saisit dans "
                                           "le champ « Clé API » (trousseau de l'OS)."},
             {"https://example.com/v1?", "L'URL de base ne doit contenir ni paramètres (?…) ni fragment (#…)"},
             {"http://example.com/v1", "URL refusée : « example.com » n'est pas un hôte local, https est obligatoire "
                                       "(http n'est accepté que pour un serveur local ou sur votre réseau privé)."},
             {"ftp://example.com", "URL de base invalide (attendu https://…)"},
             {"https://example.com\\@10.0.0.1/v1", "URL de base du fournisseur invalide"},
         }) {
        auto resolved = resolve(base);
        // ASSERT stops the test here, because error() may only be read when there is no value.
        ASSERT_FALSE(resolved) << base;
        EXPECT_EQ(resolved.error().message, error) << base;
    }
    // Plain http is accepted for a private address here, although is_https_or_loopback refuses it.
    auto local = resolve("http://192.168.1.9:8080/v1///");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->base_url, "http://192.168.1.9:8080/v1");
    // The caller learns that the server is local from this flag, without parsing the address
    // again.
    EXPECT_TRUE(local->base_is_local);
}
