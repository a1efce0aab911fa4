// The updater end to end: a feed on 127.0.0.1 signed with a key pair made for the run, the
// package installed over a stand-in executable; and every way a package is refused.
#include "file_server.h"
#include "plugin_fixture.h"
#include "plugins/http_fetch.h"
#include "plugins/update_manifest.h"
#include "plugins/updater.h"
#include "test_keys.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace varelix;
using namespace varelix::testing;
namespace fs = std::filesystem;

namespace {

// Runs the updater against a local file server, from the version check to the replaced program,
// then tests its address rule, time limit, manifest parser, version order and key decoding
// directly. UpdateFeed is the shared setup: its constructor writes the old program, serves the new
// one and installs the updater with the run's own key. A test then publishes a manifest, calls
// check, and downloads or installs. Loops that install or compare versions build a new feed per
// case, so no downloaded package or replaced program carries over.
struct UpdateFeed {
    TestSigningKey key;
    FileServer server;
    PluginFixture f;
    // Members are initialised in the order they are declared, so `f` must stay above the two paths
    // taken from its temporary folder.
    fs::path install_dir = f.root.path() / "bin";
    fs::path executable = install_dir / "varelix";
    std::string old_program = "#!/bin/sh\necho ancienne version\n";
    std::string new_program = "#!/bin/sh\necho 1.1.0\n" + std::string(200000, 'x');

    UpdateFeed() {
        fs::create_directories(install_dir);
        write_all(executable, old_program);
        // The install test expects exactly this mode on the new program.
        fs::permissions(executable, fs::perms(0755));
        server.put("/paquet", new_program);
        // The feed address is configured before anything is published there, so a check made
        // before publish() gets a 404. "1.0.2" is the running version that published ones are
        // compared with.
        f.install({{server.url("/maj/latest.json")}, key.pubkey_setting(), "1.0.2", executable});
    }

    // The signature goes into the manifest unchecked, which lets a test publish a wrong one. The
    // package is listed under platform_key(), so the updater finds an entry for the machine
    // running the test.
    void publish(std::string const& version, std::string const& signature) {
        nlohmann::json manifest = {{"version", version},
                                   {"notes", "Corrections"},
                                   {"pub_date", "2025-01-01T00:00:00Z"},
                                   {"platforms",
                                    {{std::string(plugins::platform_key()),
                                      {{"url", server.url("/paquet")}, {"signature", signature}}}}}};
        server.put("/maj/latest.json", manifest.dump());
    }

    // Nothing but the executable in its folder: no temporary file was left behind.
    [[nodiscard]] std::vector<fs::path> install_dir_entries() const {
        std::vector<fs::path> entries;
        for (auto const& entry : fs::directory_iterator(install_dir))
            entries.push_back(entry.path());
        return entries;
    }
};

} // namespace

TEST(Updater, SignedPackageFromTheFeedReplacesTheExecutable) {
    // Both signature forms, prehashed and legacy, must lead to the same installed result.
    for (bool prehashed : {true, false}) {
        UpdateFeed feed;
        feed.publish("1.1.0", feed.key.sign(feed.new_program, prehashed));

        auto check = feed.f.call("plugin:updater|check");
        ASSERT_EQ(check.kind, InvokeOutcome::Kind::Ok) << check.value.dump();
        EXPECT_EQ(check.value["version"], "1.1.0");
        EXPECT_EQ(check.value["currentVersion"], "1.0.2");
        EXPECT_EQ(check.value["body"], "Corrections");

        auto installed = feed.f.call("plugin:updater|download_and_install");
        ASSERT_EQ(installed.kind, InvokeOutcome::Kind::Ok) << installed.value.dump();
        EXPECT_EQ(installed.value["path"], feed.executable.string());
        EXPECT_EQ(read_all(feed.executable), feed.new_program);
        struct stat status{};
        ASSERT_EQ(::stat(feed.executable.c_str(), &status), 0);
        // The mask drops the file-type bits that st_mode also carries and keeps the permission,
        // setuid, setgid and sticky bits, so a stray special bit would fail too.
        EXPECT_EQ(status.st_mode & 07777, 0755u) << "the new program keeps the executable bits";
        EXPECT_EQ(feed.install_dir_entries(), std::vector<fs::path>{feed.executable});

        // The page was told how far the download came, ending on the whole package.
        std::vector<nlohmann::ordered_json> progress;
        for (auto const& [event, payload] : feed.f.shell.events())
            if (event == "updater://progress")
                progress.push_back(payload);
        ASSERT_FALSE(progress.empty());
        // 0 to 100 percent inclusive gives 101 possible values.
        EXPECT_LE(progress.size(), 101u) << "at most once per percent";
        EXPECT_EQ(progress.back()["received"], feed.new_program.size());
        EXPECT_EQ(progress.back()["total"], feed.new_program.size());

        // The package was installed once; a second install has nothing verified to use.
        auto again = feed.f.call("plugin:updater|install");
        EXPECT_EQ(again.kind, InvokeOutcome::Kind::Error);
        EXPECT_EQ(again.value, "aucune mise à jour téléchargée et vérifiée");
    }
}

TEST(Updater, BadSignaturesAreRefusedBeforeAnythingIsWritten) {
    // Lives outside the loop's feeds, so its public key is never the one an updater is configured
    // with.
    TestSigningKey other_key;
    struct Case {
        char const* what;
        std::function<std::string(UpdateFeed&)> signature;
        char const* error_contains;
    };
    // Each entry breaks one thing and names the words its error must contain, so a package refused
    // for some other reason still fails the test.
    Case const cases[] = {
        {"package altered after signing",
         [](UpdateFeed& feed) { return feed.key.sign(feed.new_program + "!"); }, "ne correspond pas"},
        {"signed by another key", [&](UpdateFeed& feed) { return other_key.sign(feed.new_program); },
         "autre clé"},
        {"trusted comment altered",
         [](UpdateFeed& feed) {
             // The file is unwrapped from its base64, edited and wrapped again. The replacement
             // has the same 20 characters in length and the package signature is left alone, so
             // only the signature over the trusted comment stops matching.
             auto file = *plugins::base64_decode(feed.key.sign(feed.new_program));
             auto at = file.find("timestamp:1700000000");
             file.replace(at, 20, "timestamp:1900000000");
             return plugins::base64_encode(file);
         },
         "commentaire de confiance"},
        {"not a signature", [](UpdateFeed&) { return plugins::base64_encode("bonjour"); }, "signature"},
    };
    for (auto const& c : cases) {
        UpdateFeed feed;
        feed.publish("1.1.0", c.signature(feed));
        // check succeeds even with a bad signature: the refusal comes later, in
        // download_and_install.
        ASSERT_EQ(feed.f.call("plugin:updater|check").kind, InvokeOutcome::Kind::Ok) << c.what;
        auto refused = feed.f.call("plugin:updater|download_and_install");
        ASSERT_EQ(refused.kind, InvokeOutcome::Kind::Error) << c.what;
        auto text = refused.value.get<std::string>();
        EXPECT_TRUE(text.starts_with("signature de la mise à jour refusée : ")) << c.what << ": " << text;
        EXPECT_NE(text.find(c.error_contains), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(read_all(feed.executable), feed.old_program) << c.what;
        EXPECT_EQ(feed.install_dir_entries(), std::vector<fs::path>{feed.executable}) << c.what;
        // And nothing verified is left for a later install.
        EXPECT_EQ(feed.f.call("plugin:updater|install").kind, InvokeOutcome::Kind::Error) << c.what;
    }
}

TEST(Updater, SameOrOlderVersionIsNoUpdateAndNeedsNoDownload) {
    // "v1.0.2" equals the running version because the leading v is ignored. "1.0.3-beta.1+x"
    // counts as newer: a pre-release sorts below 1.0.3 itself but above 1.0.2.
    for (char const* version : {"1.0.2", "1.0.1", "v1.0.2", "1.0.3-beta.1+x"}) {
        UpdateFeed feed;
        feed.publish(version, feed.key.sign(feed.new_program));
        auto check = feed.f.call("plugin:updater|check");
        ASSERT_EQ(check.kind, InvokeOutcome::Kind::Ok) << version;
        bool newer = std::string_view(version).starts_with("1.0.3");
        // A null value means no update. The comparison covers both directions: null for the first
        // three versions, not null for the beta.
        EXPECT_EQ(check.value.is_null(), !newer) << version;
        if (!newer) {
            auto download = feed.f.call("plugin:updater|download");
            EXPECT_EQ(download.value, "aucune mise à jour à télécharger") << version;
            // The server's hit count shows that the package was never requested, not merely that
            // an error came back.
            EXPECT_EQ(feed.server.hits("/paquet"), 0) << version;
        }
    }
}

TEST(Updater, FeedFailuresAreReportedWithTheirCause) {
    UpdateFeed feed;
    auto missing = feed.f.call("plugin:updater|check"); // nothing published yet: 404
    ASSERT_EQ(missing.kind, InvokeOutcome::Kind::Error);
    EXPECT_NE(missing.value.get<std::string>().find("HTTP 404"), std::string::npos) << missing.value;

    struct Case {
        char const* manifest;
        char const* error;
    };
    // The cases fail at different steps: no entry for this platform, no package address at all, a
    // version that can't be parsed although address and signature are present, and a body that
    // isn't JSON.
    for (auto const& c : std::initializer_list<Case>{
             {R"({"version":"2.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
              "manifeste de mise à jour invalide : aucun paquet pour linux-x86_64"},
             {R"({"version":"2.0.0"})", "manifeste de mise à jour invalide : adresse du paquet absente"},
             {R"({"version":"deux","url":"u","signature":"s"})",
              "manifeste de mise à jour invalide : version illisible : deux"},
             {"<html>", "manifeste de mise à jour invalide : JSON illisible"}}) {
        feed.server.put("/maj/latest.json", c.manifest);
        EXPECT_EQ(feed.f.call("plugin:updater|check").value, c.error) << c.manifest;
    }

    // The first two addresses differ only in their scheme, so it is https that makes the second
    // acceptable.
    EXPECT_FALSE(plugins::is_allowed_update_url("http://varelix.app/maj/latest.json"));
    EXPECT_TRUE(plugins::is_allowed_update_url("https://varelix.app/maj/latest.json"));
    EXPECT_FALSE(plugins::is_allowed_update_url("file:///etc/passwd"));
}

TEST(Updater, AFeedThatTricklesWithoutEndIsCutOffAtTheTimeLimit) {
    // Answers the head, then one byte every 100 ms: fast enough never to look stalled.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zero-initialised, so the port is 0 and the system picks a free one. getsockname reads it
    // back for the URL below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening starts before the thread does, so the client can connect even if accept() hasn't
    // run yet.
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::atomic<bool> stop{false};
    std::thread server([&] {
        int client = accept(listener, nullptr, nullptr);
        char request[4096];
        (void)recv(client, request, sizeof request, 0);
        // At one byte per 100 ms the promised 1,000,000 bytes would take 100,000 seconds, about 28
        // hours, so only the time limit can end this download.
        std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
        (void)send(client, head.data(), head.size(), MSG_NOSIGNAL);
        // Once the client has hung up, MSG_NOSIGNAL makes send fail instead of raising SIGPIPE,
        // which would kill the test program. Either that failure or `stop` ends the loop.
        while (!stop && send(client, "x", 1, MSG_NOSIGNAL) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        close(client);
    });
    auto url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/maj/latest.json";
    // The one-second limit is for the whole transfer; a limit on silence alone would never trigger
    // here.
    auto body = plugins::http_get(url, plugins::MANIFEST_LIMIT, std::chrono::seconds(1));
    stop = true;
    // Joined before the ASSERT below, which returns on failure: destroying a thread that is still
    // joinable ends the program.
    server.join();
    close(listener);
    ASSERT_FALSE(body);
    EXPECT_NE(body.error().find("timed out"), std::string::npos) << body.error();
}

TEST(UpdateManifest, AManifestNestedWithoutEndIsUnreadable) {
    // The brackets are balanced, so the text is valid JSON and depth is its only oddity. A parser
    // that recursed 400,000 levels could run out of stack; an ordinary error is expected instead.
    auto deep = R"({"version":"9.9.9","platforms":{"x":)" + std::string(400'000, '[') + std::string(400'000, ']') + "}}";
    EXPECT_EQ(plugins::parse_update_manifest(deep), std::unexpected(std::string("JSON illisible")));
}

TEST(UpdateVersions, SemanticOrder) {
    struct Case {
        char const* a;
        char const* b;
        int order;
    };
    // Number parts compare as numbers, so 1.0.10 is above 1.0.2 and alpha.10 above alpha.2. A
    // pre-release is below its release, a shorter pre-release below a longer one that starts the
    // same, and a numeric identifier below a word. What follows "+" doesn't count.
    for (auto const& c : std::initializer_list<Case>{{"1.0.2", "1.0.10", -1},
                                                     {"1.0.2", "1.0.2", 0},
                                                     {"v2.0.0", "1.9.9", 1},
                                                     {"1.1.0-alpha", "1.1.0", -1},
                                                     {"1.1.0-alpha.2", "1.1.0-alpha.10", -1},
                                                     {"1.1.0-alpha", "1.1.0-alpha.1", -1},
                                                     {"1.1.0-2", "1.1.0-alpha", -1},
                                                     {"1.0.2+build.5", "1.0.2", 0}}) {
        auto order = plugins::compare_versions(c.a, c.b);
        ASSERT_TRUE(order) << c.a;
        EXPECT_EQ(*order, c.order) << c.a << " vs " << c.b;
    }
    // Refused for, in turn, a missing third number, a leading zero, an empty pre-release and no
    // numbers at all.
    for (char const* bad : {"1.0", "01.0.0", "1.0.0-", "abc"})
        EXPECT_FALSE(plugins::compare_versions(bad, "1.0.0")) << bad;
}

TEST(UpdaterKey, TheConfiguredProductionKeyIsAMinisignPublicKey) {
    auto key = plugins::decode_minisign_public_key(std::string(UPDATER_PUBLIC_KEY));
    EXPECT_TRUE(key) << key.error();
    // The two-line layout is right but "AAAA" decodes to just 3 bytes, far short of the 42 a key
    // line holds.
    EXPECT_FALSE(plugins::decode_minisign_public_key(plugins::base64_encode("untrusted comment: x\nAAAA\n")));
}
