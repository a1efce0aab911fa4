// The window services through the router: only the audience window of a presentation, on
// our own page, can be opened or closed, whatever else the page sends; its screens are
// reported as the page reads them; and the audience window reaches no command.
#include "plugin_fixture.h"

#include "support/call.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace varelix;
using namespace varelix::testing;

namespace {

// Records the windows asked for instead of showing them.
class WindowRecorder final : public platform::Shell {
public:
    [[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir() const override { return "/nonexistent"; }
    void emit(std::string_view, nlohmann::ordered_json const&) override {}
    void request_exit(int) override {}
    [[nodiscard]] std::expected<void, std::string> create_window(platform::NewWindow const& window) override {
        // The lock covers appends to either list; the tests read the lists without it, after the
        // call under test has returned.
        std::lock_guard lock(mutex);
        created.push_back(window);
        return {};
    }
    [[nodiscard]] std::expected<void, std::string> destroy_window(std::string_view label) override {
        std::lock_guard lock(mutex);
        destroyed.emplace_back(label);
        return {};
    }
    [[nodiscard]] std::expected<std::vector<platform::Monitor>, std::string> monitors() override {
        // Screen B differs from A in origin, size and scale, so a value that was divided by the
        // scale would show: its x must come back as 3840, not 1920.
        return std::vector<platform::Monitor>{{"A", 0, 0, 1920, 1080, 1.0}, {"B", 3840, 0, 3840, 2160, 2.0}};
    }
    [[nodiscard]] std::expected<std::optional<platform::Monitor>, std::string> monitor_of(std::string_view label) override {
        // A label other than main is answered with success and an empty optional, which is
        // distinct from an error.
        if (label != "main")
            return std::optional<platform::Monitor>();
        return std::optional(platform::Monitor{"A", 0, 0, 1920, 1080, 1.0});
    }

    std::mutex mutex;
    std::vector<platform::NewWindow> created;
    std::vector<std::string> destroyed;
};

// The accepted page is relative and its fragment carries 32 lowercase hexadecimal digits; the
// refused cases below vary one of these traits at a time.
constexpr char const* PAGE = "index.html#projection=0123456789abcdef0123456789abcdef";

// A string comes back without its JSON quotes, so it compares directly with the expected message;
// any other value is dumped, so that a failing assertion can still print it.
std::string text_of(InvokeOutcome const& outcome) {
    return outcome.value.is_string() ? outcome.value.get<std::string>() : outcome.value.dump();
}

} // namespace

TEST(WindowService, OpensTheAudienceWindowOnOurOwnPageOnly) {
    PluginFixture f;
    WindowRecorder shell;
    // Without a shell the service has nowhere to send the request and gives the error checked in
    // the test without a desktop.
    f.app.shell = &shell;
    auto opened = f.call("plugin:webview|create_webview_window",
                         {{"options",
                           {{"label", "projection"}, {"url", PAGE}, {"title", "Projection"}, {"x", 1920}, {"y", 0},
                            {"fullscreen", true}, {"focus", false}}}});
    ASSERT_EQ(opened.kind, InvokeOutcome::Kind::Ok) << text_of(opened);
    // This has to stop the test on a mismatch, because calling front() on an empty vector is
    // undefined.
    ASSERT_EQ(shell.created.size(), 1u);
    // The reference points into the vector. The second creation below appends to it and may move
    // its elements, so window must not be used after that call.
    auto const& window = shell.created.front();
    EXPECT_EQ(window.page, PAGE);
    EXPECT_EQ(window.title, "Projection");
    EXPECT_EQ(window.x, 1920);
    EXPECT_EQ(window.y, 0);
    EXPECT_TRUE(window.fullscreen);
    EXPECT_FALSE(window.focus);

    // This request leaves out x, y and focus. The position must then stay empty instead of
    // becoming 0, while focus falls back to true, the opposite of what the first request asked
    // for.
    auto sized = f.call("plugin:webview|create_webview_window",
                        {{"options", {{"label", "projection"}, {"url", PAGE}, {"width", 1280}, {"height", 720}}}});
    ASSERT_EQ(sized.kind, InvokeOutcome::Kind::Ok) << text_of(sized);
    EXPECT_FALSE(shell.created.back().x.has_value());
    EXPECT_EQ(shell.created.back().width, 1280);
    EXPECT_TRUE(shell.created.back().focus);

    struct Case {
        nlohmann::json options;
        std::string text;
    };
    // Starts from options that are accepted and replaces or adds a single key, so a refusal can be
    // put down to that key alone.
    auto with = [](char const* key, nlohmann::json value) {
        nlohmann::json options = {{"label", "projection"}, {"url", PAGE}};
        options[key] = std::move(value);
        return options;
    };
    // The refusals cover the label, the page, extra options and the shape of the options
    // themselves. The page is matched as text: the absolute address of the same page is refused,
    // and so is a fragment with uppercase digits. An extra option is refused by its name, even
    // next to a valid label and page.
    for (auto const& c : std::initializer_list<Case>{
             {with("label", "main"), "fenêtre impossible : seule la fenêtre « projection » peut être ouverte, pas « main »"},
             {with("url", "https://example.com/"), "fenêtre impossible : page refusée : https://example.com/"},
             {with("url", "varelix://localhost/index.html#projection=0123456789abcdef0123456789abcdef"),
              "fenêtre impossible : page refusée : varelix://localhost/index.html#projection=0123456789abcdef0123456789abcdef"},
             {with("url", "index.html#projection=0123456789ABCDEF0123456789abcdef"),
              "fenêtre impossible : page refusée : index.html#projection=0123456789ABCDEF0123456789abcdef"},
             {with("url", "index.html"), "fenêtre impossible : page refusée : index.html"},
             {with("proxyUrl", "http://127.0.0.1:8080"), "fenêtre impossible : option refusée : proxyUrl"},
             {with("additionalBrowserArgs", "--disable-web-security"),
              "fenêtre impossible : option refusée : additionalBrowserArgs"},
             {with("dataDirectory", "/tmp/x"), "fenêtre impossible : option refusée : dataDirectory"},
             {with("devtools", true), "fenêtre impossible : option refusée : devtools"},
             {nlohmann::json::array(), "fenêtre impossible : options attendues"},
         }) {
        auto refused = f.call("plugin:webview|create_webview_window", {{"options", c.options}});
        EXPECT_EQ(refused.kind, InvokeOutcome::Kind::Error) << c.options.dump();
        // The text repeats the rejected label, page or option name, so each case also shows which
        // check refused it.
        EXPECT_EQ(text_of(refused), c.text);
    }
    // The two windows are those accepted above; none of the ten refused requests got as far as the
    // shell.
    EXPECT_EQ(shell.created.size(), 2u);
}

TEST(WindowService, ClosesOnlyTheAudienceWindowAndReadsTheScreens) {
    PluginFixture f;
    WindowRecorder shell;
    f.app.shell = &shell;
    EXPECT_EQ(f.call("plugin:window|destroy", {{"label", "projection"}}).kind, InvokeOutcome::Kind::Ok);
    // The empty label is refused like the others, and its message simply ends after the colon and
    // space.
    for (char const* label : {"main", "aide", ""}) {
        auto refused = f.call("plugin:window|destroy", {{"label", label}});
        EXPECT_EQ(text_of(refused), std::string("fenêtre impossible : fermeture refusée : ") + label);
    }
    // One entry means that the refused labels were stopped before the shell, since the recorder
    // would have noted them too.
    EXPECT_EQ(shell.destroyed, std::vector<std::string>{"projection"});

    auto screens = f.call("plugin:window|available_monitors");
    ASSERT_EQ(screens.kind, InvokeOutcome::Kind::Ok);
    // The size is checked before the second entry is read; it matches the two screens of the
    // recorder.
    EXPECT_EQ(screens.value.size(), 2u);
    EXPECT_EQ(screens.value[1]["position"]["x"], 3840);
    EXPECT_EQ(screens.value[1]["scaleFactor"], 2.0);
    // The recorder knows a screen for main alone, so getting the name A shows that the service
    // asked about that label.
    EXPECT_EQ(f.call("plugin:window|current_monitor").value["name"], "A");

    // Opened from the audience window itself, nothing passes the permission table.
    auto from_audience = f.call("plugin:window|available_monitors", nlohmann::json::object(), "projection");
    // The third argument names the calling window. The same command succeeded a few lines above,
    // so the refusal here comes from the caller and not from the command.
    EXPECT_EQ(text_of(from_audience), "Command plugin:window|available_monitors not allowed by ACL");
}

TEST(WindowService, WithoutADesktopTheServiceSaysSo) {
    PluginFixture f;
    // The label and page are the accepted ones and no shell was set on the fixture, which leaves
    // the missing desktop as the reason for the error.
    auto answer = f.call("plugin:webview|create_webview_window", {{"options", {{"label", "projection"}, {"url", PAGE}}}});
    EXPECT_EQ(text_of(answer), "fenêtre impossible : pas de fenêtre supplémentaire sans bureau");
}

TEST(WindowService, TheAudienceWindowReachesNoCommand) {
    App app;
    // The three names get the same text, so the refusal depends on the calling window and not on
    // the command.
    for (char const* command : {"cmd_app_ready_to_quit", "cmd_deckaro_list_decks", "cmd_unknown"}) {
        auto outcome = call_command(app, command, nlohmann::json::object(), "projection");
        // The outcome may be empty, so it is checked before the next line dereferences it.
        ASSERT_TRUE(outcome) << command;
        EXPECT_EQ(outcome->value, "commande refusée depuis la fenêtre de projection") << command;
    }
}
