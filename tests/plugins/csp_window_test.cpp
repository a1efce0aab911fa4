// The security policy in a real WebKitGTK view: a page served with the policy that
// resolve_asset builds runs the inline script whose hash the page table lists and not the
// other one. And the program's invoke bridge hands "plugin:…" calls to the shell services
// under the permission table. Needs a display: tests/smoke/csp_smoke.sh runs it under xvfb-run; without a
// display it skips.
#include "context/app_context.h"
#include "context/asset_resolver.h"
#include "context/storage_state.h"
#include "platform_linux/invoke_bridge.h"
#include "plugins/minisign.h"
#include "support/headless_shell.h"
#include "support/main_loop.h"
#include "support/temp_dir.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sodium.h>
#include <webkit2/webkit2.h>

using namespace varelix;
using varelix::testing::spin_until;

namespace {

// Each script leaves its own trace. The first sets the title, the second appends to it and sets a
// flag on window, so the title reads "autorise" when only the first ran and "autorise+interdit"
// when both did. The same constants go into the page and into the hashes, because a policy hash
// covers the exact bytes between the script tags.
constexpr std::string_view ALLOWED_SCRIPT = "document.title='autorise';";
constexpr std::string_view OTHER_SCRIPT = "window.interdit=true;document.title+='+interdit';";

// Builds a policy source expression: the raw digest in base64 between single quotes, which are
// part of the policy syntax.
std::string csp_hash(std::string_view script) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<unsigned char const*>(script.data()), script.size());
    // The length is passed explicitly because a digest may hold zero bytes, which would end a C
    // string early.
    return "'sha256-" + plugins::base64_encode(std::string(reinterpret_cast<char*>(digest), sizeof digest)) + "'";
}

std::string brotli(std::string_view bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    // In and out parameter: the capacity of the buffer going in, the compressed length coming
    // back, to which the buffer is then cut.
    size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_GENERIC, bytes.size(),
                          reinterpret_cast<uint8_t const*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

// The scheme as the shell serves it: the resolved asset with its policy header.
void serve(WebKitURISchemeRequest* request, gpointer data) {
    // The pointer given when the scheme was registered. The AppContext has to outlive the requests
    // of that web context.
    auto const* context = static_cast<AppContext const*>(data);
    auto asset = resolve_asset(*context, webkit_uri_scheme_request_get_path(request));
    // The body is copied to the heap because WebKit may read the stream after this function has
    // returned. The GBytes owns the copy and deletes the string itself, not its characters, when
    // the last reference goes.
    auto* body = new std::string(asset->body);
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
    webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", asset->content_security_policy->c_str());
    // The response takes ownership of the headers, which is why they are not released below with
    // the other objects.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Only the local references are dropped here; the request, the response and the stream hold
    // their own for as long as they need them.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Turns the asynchronous evaluation into a plain call by running the main loop until the callback
// has set done. The result is converted as JavaScript would, so an undefined value gives the text
// "undefined"; a script that throws gives an empty string.
std::string evaluate(WebKitWebView* view, char const* script) {
    struct Result {
        bool done = false;
        std::string text;
    } result;
    webkit_web_view_evaluate_javascript(
        view, script, -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            auto* out = static_cast<Result*>(data);
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, nullptr);
            if (value) {
                char* text = jsc_value_to_string(value);
                out->text = text;
                g_free(text);
                g_object_unref(value);
            }
            // Set on failure too, so that a script error ends the wait at once.
            out->done = true;
        },
        &result);
    spin_until([&] { return result.done; });
    return result.text;
}

} // namespace

TEST(CspWindow, InlineScriptRunsOnlyWhenItsHashIsListed) {
    // Unlike gtk_init, this check reports a missing display instead of ending the process, which
    // lets the test skip.
    if (!gtk_init_check(nullptr, nullptr))
        GTEST_SKIP() << "no display";
    // sodium_init returns 1 when the library was already initialised, so only a negative value is
    // a failure.
    ASSERT_GE(sodium_init(), 0);
    // The order matters: the listed script assigns the title and the other appends to it.
    // Reversed, the assignment would wipe out the trace of the other.
    std::string page = "<!doctype html><html><head><script>" + std::string(ALLOWED_SCRIPT) + "</script><script>" +
                       std::string(OTHER_SCRIPT) + "</script></head><body>csp</body></html>";
    std::string compressed = brotli(page);
    std::string allowed = csp_hash(ALLOWED_SCRIPT), other = csp_hash(OTHER_SCRIPT);

    // The second case is the control: with both hashes listed the other script does run, so its
    // silence in the first case comes from the policy and not from a mistake in the script.
    struct Case {
        std::vector<std::string> listed;
        char const* title;
        char const* other_ran;
    };
    for (auto const& c : std::initializer_list<Case>{{{allowed}, "autorise", "undefined"},
                                                     {{allowed, other}, "autorise+interdit", "boolean"}}) {
        std::vector<CspHash> hashes;
        for (auto const& text : c.listed)
            hashes.push_back({CspHashKind::Script, text});
        // The entry points into the compressed string and does not own the bytes, so that string
        // is kept outside the loop.
        AssetEntry entries[] = {{"/index.html", reinterpret_cast<unsigned char const*>(compressed.data()),
                                 compressed.size()}};
        PageHashes pages[] = {{"/index.html", hashes}};
        AppContext context = generate_context(FrontendAssets{entries, {}, pages});

        // A new web context for each case, because the scheme handler is tied to the AppContext of
        // this pass of the loop.
        WebKitWebContext* web_context = webkit_web_context_new_ephemeral();
        webkit_web_context_register_uri_scheme(web_context, "varelix", serve, &context, nullptr);
        // The web context can only be given at construction. The view starts with a floating
        // reference that the container takes over, so destroying the window also lets go of the
        // view.
        auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, nullptr));
        GtkWidget* window = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        bool loaded = false;
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                             // WebKit also reports this event after a failed load, so it only ends
                             // the wait; the title check below shows that the page really came.
                             if (event == WEBKIT_LOAD_FINISHED)
                                 *static_cast<bool*>(flag) = true;
                         }),
                         &loaded);
        webkit_web_view_load_uri(view, "varelix://localhost/index.html");
        ASSERT_TRUE(spin_until([&] { return loaded; }));

        EXPECT_EQ(evaluate(view, "document.title"), c.title) << c.listed.size() << " hash(es) listed";
        // A flag that was never set has the type "undefined"; once the script has run, it is true
        // and has the type "boolean".
        EXPECT_EQ(evaluate(view, "typeof window.interdit"), c.other_ran) << c.listed.size() << " hash(es) listed";
        gtk_widget_destroy(window);
        g_object_unref(web_context);
    }
}

namespace {

// The page's own call, awaited: the bridge's answer {"ok": value} or {"err": error value}.
std::string page_invoke(WebKitWebView* view, std::string const& cmd, std::string const& args_json) {
    struct Result {
        bool done = false;
        std::string json;
    } result;
    // The text is the body of an async function, hence the await and the return. The command is
    // quoted through JSON, while args_json is pasted as it stands and must be a valid expression.
    // A rejected promise comes back as {"rejected": …}, which cannot be confused with an answer
    // holding ok or err.
    std::string body = "try { return JSON.stringify(await window.webkit.messageHandlers.invoke.postMessage("
                       "{cmd: " + nlohmann::json(cmd).dump() + ", args: " + args_json +
                       "})); } catch (e) { return JSON.stringify({rejected: String(e)}); }";
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            auto* out = static_cast<Result*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, &error);
            if (value) {
                char* text = jsc_value_to_string(value);
                out->json = text;
                g_free(text);
                g_object_unref(value);
            } else {
                // The message takes the place of the JSON, so a failed comparison in the test
                // prints the reason.
                out->json = error ? error->message : "?";
                if (error)
                    g_error_free(error);
            }
            out->done = true;
        },
        &result);
    spin_until([&] { return result.done; });
    return result.json;
}

} // namespace

// Loads the same page under two window labels and sends the same two calls from each, so a
// difference in the answers can only come from what the table grants each label.
TEST(CspWindow, TheBridgeSendsShellServiceCallsThroughThePermissionTable) {
    if (!gtk_init_check(nullptr, nullptr))
        GTEST_SKIP() << "no display";
    std::string page = "<!doctype html><html><body>bridge</body></html>";
    std::string compressed = brotli(page);
    AssetEntry entries[] = {{"/index.html", reinterpret_cast<unsigned char const*>(compressed.data()), compressed.size()}};
    AppContext context = generate_context(FrontendAssets{entries, {}, {}});
    varelix::testing::TempDir root;
    varelix::testing::HeadlessShell shell(root.path() / "data");
    App app;
    // App keeps plain pointers to the shell and the context; both are declared before it and so
    // are destroyed after it.
    app.shell = &shell;
    app.context = &context;
    app.states.emplace<StorageState>(StorageState{root.path() / "data", root.path() / "data", root.path() / "data", false});

    WebKitWebContext* web_context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(web_context, "varelix", serve, &context, nullptr);
    for (std::string label : {"main", "aide"}) {
        // The manager carries the label and has to exist before the view, which takes it at
        // construction; the view is then attached to it, before the page loads and can call.
        WebKitUserContentManager* manager = platform::new_invoke_content_manager(app, label);
        auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                                  "user-content-manager", manager, nullptr));
        platform::attach_invoke_view(manager, view);
        // The view holds its own reference from here on.
        g_object_unref(manager);
        GtkWidget* window = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        bool loaded = false;
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                             if (event == WEBKIT_LOAD_FINISHED)
                                 *static_cast<bool*>(flag) = true;
                         }),
                         &loaded);
        webkit_web_view_load_uri(view, "varelix://localhost/index.html");
        ASSERT_TRUE(spin_until([&] { return loaded; }));

        // Only "main" may join paths: "/a" and "b" give "/a/b". For "aide" the refusal arrives as
        // an err value, not as a rejected promise.
        auto joined = page_invoke(view, "plugin:path|join", R"({"paths": ["/a", "b"]})");
        // Refused for both labels, so being "main" does not open every command.
        auto outside = page_invoke(view, "plugin:process|exit", "{}");
        if (label == "main")
            EXPECT_EQ(joined, R"({"ok":"/a/b"})");
        else
            EXPECT_EQ(joined, R"({"err":"Command plugin:path|join not allowed by ACL"})");
        EXPECT_EQ(outside, R"({"err":"Command plugin:process|exit not allowed by ACL"})") << label;
        gtk_widget_destroy(window);
    }
    g_object_unref(web_context);
}
