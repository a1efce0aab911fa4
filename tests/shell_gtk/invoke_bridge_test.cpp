// The invoke bridge in a real WebKitGTK view: a page's postMessage promise resolves with the
// answer {"ok": value} or {"err": error value} (a JSON string or object), the
// help window's calls and pages of another origin are refused, and events reach the page's
// listener. Needs a display: tests/smoke/shell_bridge.sh runs it under xvfb-run; without a
// display it skips.
#include "context/storage_state.h"
#include "db/tenant_context_holder.h"
#include "lib/portable_mode.h"
#include "platform_linux/invoke_bridge.h"

#include "support/headless_shell.h"
#include "support/main_loop.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

using namespace varelix;
using varelix::testing::spin_until;
using Json = nlohmann::json;

namespace {

constexpr char const* PAGE = "<!doctype html><html><body>bridge</body></html>";

// Answers every address of both registered schemes with the same page. The stream reads PAGE in
// place, so no free function is given. The request keeps its own reference to the stream, hence
// the unref after finishing.
void serve_page(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(PAGE, -1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, -1, "text/html");
    g_object_unref(stream);
}

// Runs the real bridge against a real view. SetUp prepares the App and a web context with two page
// schemes; open() makes a view with a window label, ties it to the bridge and waits for its page.
// page_call() and run_script() then run code in that page and turn the main loop until its result
// is back, since both the page and the bridge answer through that loop.
class BridgeTest : public ::testing::Test {
protected:
    // Tried once for the whole suite. gtk_init_check reports a missing display by its result,
    // where gtk_init would end the process.
    static void SetUpTestSuite() { s_display = gtk_init_check(nullptr, nullptr); }

    void SetUp() override {
        // Leaves SetUp at once, but TearDown still runs after a skip: that is why m_context starts
        // null and is tested before its release.
        if (!s_display)
            GTEST_SKIP() << "no display";
        m_app.shell = &m_shell;
        m_app.states.emplace<PortableMode>();
        // Left without a logged-in tenant, which is what makes cmd_fs_grant answer with the login
        // error in the tests below.
        m_app.states.emplace<TenantContextHolder>();
        m_app.states.emplace<StorageState>(StorageState{"/nonexistent/base", "/nonexistent/data", "/nonexistent/base", false});
        m_context = webkit_web_context_new();
        // Both schemes serve the same page, so a view opened on the second differs from the first
        // by its origin and not by its content.
        webkit_web_context_register_uri_scheme(m_context, "varelix", serve_page, nullptr, nullptr);
        webkit_web_context_register_uri_scheme(m_context, "elsewhere", serve_page, nullptr, nullptr);
    }
    void TearDown() override {
        for (auto* view : m_views)
            g_object_unref(view);
        if (m_context)
            g_object_unref(m_context);
    }

    WebKitWebView* open(std::string const& label, char const* uri) {
        WebKitUserContentManager* manager = platform::new_invoke_content_manager(m_app, label);
        // A new widget carries a floating reference and no container takes this one, so ref_sink
        // turns it into a reference owned by the fixture and released in TearDown. The context and
        // the content manager are construct-only properties and cannot be set later.
        auto* view = WEBKIT_WEB_VIEW(
            g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager", manager, nullptr)));
        // Done before the load starts, so that the bridge knows its view by the time a script can
        // post a message.
        platform::attach_invoke_view(manager, view);
        // The view holds its own reference to the manager from here on.
        g_object_unref(manager);
        m_views.push_back(view);
        bool loaded = false;
        // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK needs
        // for its cast. The flag travels through the user data, as such a lambda can capture
        // nothing.
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                             if (event == WEBKIT_LOAD_FINISHED)
                                 *static_cast<bool*>(flag) = true;
                         }),
                         &loaded);
        webkit_web_view_load_uri(view, uri);
        EXPECT_TRUE(spin_until([&] { return loaded; }));
        // The handler points at the local flag, so it has to go before this function returns;
        // otherwise a later load in the same view would write to a dead variable. Matching on the
        // flag's address removes this handler alone.
        g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &loaded);
        return view;
    }

    // What the page's postMessage promise settles with: the answer {"ok": value} or {"err":
    // error value}; a rejection, which the page's transport would not expect, as
    // {"rejected": text}.
    Json page_call(WebKitWebView* view, std::string const& command, Json const& args) {
        // The body runs as an async function, so await and return are allowed in it. The message
        // is spliced in as JSON text, which is also a valid script expression, so quotes in the
        // arguments need no escaping of their own. The catch turns a rejection into an ordinary
        // value, keeping it apart from a script error.
        std::string body = "try { return await window.webkit.messageHandlers.invoke.postMessage(" +
                           Json{{"cmd", command}, {"args", args}}.dump() +
                           "); } catch (e) { return {rejected: String(e)}; }";
        return run_script(view, body);
    }

    Json run_script(WebKitWebView* view, std::string const& body) {
        struct Result {
            bool done = false;
            std::string json;
        } result;
        // The completion callback comes through the main loop, after the promise returned by the
        // body has settled, and writes into the local result. The wait below keeps that variable
        // alive until then.
        webkit_web_view_call_async_javascript_function(
            view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* async, gpointer data) {
                auto* out = static_cast<Result*>(data);
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, &error);
                if (value) {
                    char* json = jsc_value_to_json(value, 0);
                    // A value without a JSON form, such as undefined, may give no text; it is then
                    // read as null.
                    out->json = json ? json : "null";
                    g_free(json);
                    g_object_unref(value);
                } else {
                    // A script that fails becomes a JSON value as well, so the test's comparison
                    // fails with the script's message in view.
                    out->json = Json{{"script-error", error ? error->message : ""}}.dump();
                    if (error)
                        g_error_free(error);
                }
                out->done = true;
            },
            &result);
        EXPECT_TRUE(spin_until([&] { return result.done; }));
        // The text is still empty if the wait ended without an answer, and parsing empty text
        // would throw.
        return Json::parse(result.json.empty() ? "null" : result.json);
    }

    static inline bool s_display = false;
    // Declared before m_app, which keeps a pointer to it, and therefore destroyed after it.
    varelix::testing::HeadlessShell m_shell{"/nonexistent"};
    App m_app;
    WebKitWebContext* m_context = nullptr;
    std::vector<WebKitWebView*> m_views;
};

} // namespace

TEST_F(BridgeTest, PromisesSettleWithTheCommandsOwnValues) {
    auto* view = open("main", "varelix://localhost/index.html");
    EXPECT_EQ(page_call(view, "cmd_app_update_mode", Json::object()), (Json{{"ok", "auto"}}));
    // Command names are matched with their case. This error is a bare string, while one raised by
    // the command itself, as in the next check, is an object with kind and message.
    EXPECT_EQ(page_call(view, "cmd_app_Update_mode", Json::object()), (Json{{"err", "Command cmd_app_Update_mode not found"}}));
    EXPECT_EQ(page_call(view, "cmd_fs_grant", {{"path", "/etc/hosts"}}),
              (Json{{"err", {{"kind", "PermissionDenied"}, {"message", "no active tenant context (login required)"}}}}));
    // The missing argument is reported although nobody is logged in: arguments are read before the
    // command checks its tenant.
    EXPECT_EQ(page_call(view, "cmd_fs_grant", Json::object()),
              (Json{{"err", "invalid args `path` for command `cmd_fs_grant`: command cmd_fs_grant missing required key path"}}));
    // A task-mode command answers from another thread; the page still gets its value.
    EXPECT_EQ(page_call(view, "cmd_help_open", {{"page", "Guide"}}), (Json{{"err", "page d'aide refusée : Guide"}}));
}

TEST_F(BridgeTest, ACallAskingForTextGetsTheAnswersJsonText) {
    auto* view = open("main", "varelix://localhost/index.html");
    auto text = [&](std::string const& command, Json const& args) {
        // The page reports the type of the raw answer next to its parsed content. Without the
        // type, an answer could not be shown to have arrived as text.
        return run_script(view, "const answer = await window.webkit.messageHandlers.invoke.postMessage(" +
                                    Json{{"cmd", command}, {"args", args}, {"text", true}}.dump() +
                                    "); return [typeof answer, JSON.parse(answer)];");
    };
    EXPECT_EQ(text("cmd_app_update_mode", Json::object()), Json::array({"string", {{"ok", "auto"}}}));
    EXPECT_EQ(text("cmd_help_open", {{"page", "Guide"}}), Json::array({"string", {{"err", "page d'aide refusée : Guide"}}}));
    // Any other value of the member leaves the answer an object.
    EXPECT_EQ(run_script(view, "return typeof await window.webkit.messageHandlers.invoke.postMessage("
                               "{cmd: 'cmd_app_update_mode', args: {}, text: 'yes'});"),
              Json("object"));
}

// The page's transport sends the arguments as their JSON text; a long text is read off the
// main thread and reaches the command all the same.
TEST_F(BridgeTest, ArgumentsSentAsJsonTextReachTheCommand) {
    auto* view = open("main", "varelix://localhost/index.html");
    auto call = [&](std::string const& json_text) {
        // The arguments are JSON inside a JSON string, so the outer dump escapes them a second
        // time: {"path":"/etc/hosts"} travels as "{\"path\":\"/etc/hosts\"}".
        return run_script(view, "return JSON.parse(await window.webkit.messageHandlers.invoke.postMessage(" +
                                    Json{{"cmd", "cmd_fs_grant"}, {"json", json_text}, {"text", true}}.dump() + "));");
    };
    // 400 KiB, long enough to take the route off the main thread. Each outcome is checked with a
    // short and a long text or, for the missing path, with the long one, since the route must not
    // change the answer.
    std::string const padding(400 * 1024, 'x');
    auto const denied = Json{{"err", {{"kind", "PermissionDenied"}, {"message", "no active tenant context (login required)"}}}};
    auto const missing = Json{{"err", "invalid args `path` for command `cmd_fs_grant`: command cmd_fs_grant missing required key path"}};
    EXPECT_EQ(call(Json{{"path", "/etc/hosts"}}.dump()), denied);
    EXPECT_EQ(call(Json{{"path", "/etc/hosts"}, {"pad", padding}}.dump()), denied);
    EXPECT_EQ(call(Json{{"pad", padding}}.dump()), missing);
    // Both texts are cut off before their closing brace, one after a few characters and one after
    // the padding, so a parse failure is seen for short and long texts.
    for (auto const& unreadable : {std::string("{\"path\":"), "{\"pad\":\"" + padding})
        EXPECT_EQ(call(unreadable), (Json{{"err", std::string(platform::UNREADABLE_CALL_TEXT)}}));
}

TEST_F(BridgeTest, TheHelpWindowAndOtherOriginsAreRefused) {
    // Same scheme and host as the main page, so this refusal cannot come from the origin check.
    auto* help = open("aide", "varelix://localhost/aide/index.html");
    EXPECT_EQ(page_call(help, "cmd_app_update_mode", Json::object()),
              (Json{{"err", "commande refusée depuis la fenêtre d'aide"}}));

    // Carries the main window's label, which leaves the origin as the reason for refusal.
    auto* foreign = open("main", "elsewhere://localhost/index.html");
    auto answer = page_call(foreign, "cmd_app_update_mode", Json::object());
    // Searches the whole answer, so the refusal may come as an err value or as a rejected promise;
    // the next check makes sure the command's value is not in it either.
    EXPECT_NE(answer.dump().find(std::string(platform::FOREIGN_ORIGIN_REFUSAL)), std::string::npos) << answer.dump();
    EXPECT_EQ(answer.dump().find("\"auto\""), std::string::npos);
}

TEST_F(BridgeTest, EventsReachThePagesListener) {
    auto* view = open("main", "varelix://localhost/index.html");
    // Puts a recorder in place of the page's own event function. It has to exist before the
    // emitted scripts run, or they would find nothing to call.
    run_script(view, "window.__heard = []; window.__varelixEmit = (e, p) => window.__heard.push([e, p]); return null;");
    webkit_web_view_evaluate_javascript(view, platform::emit_script("app://open-files", nullptr).c_str(), -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    webkit_web_view_evaluate_javascript(view, platform::emit_script("varelix:quick-capture", "Control+Alt+Space").c_str(),
                                        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    Json heard;
    // The two scripts above were started without a callback, so the page is asked again and again
    // until both events are there. Until the list arrives heard may be null, whose size is 0.
    ASSERT_TRUE(spin_until([&] {
        heard = run_script(view, "return window.__heard;");
        return heard.size() == 2;
    }));
    EXPECT_EQ(heard, Json::array({Json::array({"app://open-files", nullptr}),
                                  Json::array({"varelix:quick-capture", "Control+Alt+Space"})}));
}
