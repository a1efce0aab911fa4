// The "invoke" script-message handler with reply, and the event script.
#include "platform_linux/invoke_bridge.h"

#include "ipc/dispatcher.h"
#include "ipc/shell_texts.h"
#include "ipc/task_runtime.h"
#include "logfile/log.h"
#include "platform_linux/desktop_plugin_services.h"
#include "platform_linux/main_thread.h"
#include "platform/own_origin.h"
#include "plugins/plugin_router.h"

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>

namespace varelix::platform {

namespace {

struct Bridge {
    App& app;
    std::string label;
    WebKitWebView* view = nullptr; // not owned: the view owns the manager
};

// One call's answer: sent once, on the main thread, whatever thread the command ends on. As
// a JavaScript object, or as its JSON text when the call asked for it: WebKit copies an
// object to the page property by property, which costs seconds for an answer of 100,000
// records, where one string crosses at once and the page's JSON.parse takes milliseconds.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, bool as_text)
        : m_reply(webkit_script_message_reply_ref(reply)), m_context(JSC_CONTEXT(g_object_ref(context))),
          m_as_text(as_text) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(m_reply);
        g_object_unref(m_context);
    }
    PendingReply(PendingReply const&) = delete;
    PendingReply& operator=(PendingReply const&) = delete;

    // Main thread only.
    void settle(char const* member, nlohmann::ordered_json value) {
        nlohmann::ordered_json envelope;
        envelope[member] = std::move(value);
        settle_text(to_wire_text(envelope));
    }
    // The answer's text ({"ok":…} or {"err":…}), written off the main thread when it is long.
    void settle_text(std::string text) {
        if (m_settled.exchange(true))
            return;
        JSCValue* answer = m_as_text ? string_value(std::move(text)) : jsc_value_new_from_json(m_context, text.c_str());
        webkit_script_message_reply_return_value(m_reply, answer);
        g_object_unref(answer);
    }

private:
    JSCValue* string_value(std::string text) {
        auto* owned = new std::string(std::move(text));
        GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                                   [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
        JSCValue* value = jsc_value_new_string_from_bytes(m_context, bytes);
        g_bytes_unref(bytes);
        return value;
    }

    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
    bool m_as_text;
    std::atomic<bool> m_settled{false};
};

// The text of a string property of the message, or nothing when it is not a string.
std::optional<std::string> string_property(JSCValue* message, char const* name) {
    JSCValue* property = jsc_value_object_get_property(message, name);
    std::optional<std::string> text;
    if (jsc_value_is_string(property)) {
        char* chars = jsc_value_to_string(property);
        text = chars;
        g_free(chars);
    }
    g_object_unref(property);
    return text;
}

// What a call carries: its arguments read already, or their JSON text still to read.
struct ReceivedCall {
    std::string name;
    CallBody body;
    std::optional<std::string> args_text;
};

// {cmd, args} or {cmd, json}: args absent means no arguments; an ArrayBuffer or typed array
// is the raw byte payload the calling convention names; `json` is the arguments' JSON text,
// which the page writes itself (WebKit copies an object to this process property by
// property, and turning it into text here held the main thread as long again).
std::optional<ReceivedCall> read_call(JSCValue* message) {
    if (!jsc_value_is_object(message))
        return std::nullopt;
    auto name = string_property(message, "cmd");
    if (!name)
        return std::nullopt;
    if (auto text = string_property(message, "json"))
        return ReceivedCall{std::move(*name), CallBody(), std::move(text)};

    JSCValue* args = jsc_value_object_get_property(message, "args");
    CallBody payload;
    bool readable = true;
    if (jsc_value_is_typed_array(args) || jsc_value_is_array_buffer(args)) {
        gsize size = 0;
        auto const* data = static_cast<std::uint8_t const*>(jsc_value_is_typed_array(args)
                                                                ? jsc_value_typed_array_get_data(args, &size)
                                                                : jsc_value_array_buffer_get_data(args, &size));
        if (jsc_value_is_typed_array(args))
            size = jsc_value_typed_array_get_size(args);
        payload = CallBody(nlohmann::json::binary(std::vector<std::uint8_t>(data, data + size)));
    } else if (!jsc_value_is_undefined(args)) {
        char* json = jsc_value_to_json(args, 0);
        if (!json) {
            readable = false;
        } else {
            auto body = parse_call_body(json);
            g_free(json);
            readable = body.has_value();
            if (body)
                payload = std::move(*body);
        }
    }
    g_object_unref(args);
    if (!readable)
        return std::nullopt;
    return ReceivedCall{std::move(*name), std::move(payload), std::nullopt};
}

// Whether the call {cmd, args, text: true} wants its answer as JSON text.
bool wants_text(JSCValue* message) {
    if (!jsc_value_is_object(message))
        return false;
    JSCValue* flag = jsc_value_object_get_property(message, "text");
    bool wanted = jsc_value_is_boolean(flag) && jsc_value_to_boolean(flag);
    g_object_unref(flag);
    return wanted;
}

// Arguments this long are read off the main thread.
constexpr size_t READ_OFF_MAIN_FROM = 256 * 1024;

void dispatch_call(App& app, std::string const& label, std::shared_ptr<PendingReply> const& pending,
                   std::string const& command, CallBody body) {
    // The name only: arguments may hold passwords and documents.
    log::debug(log::lib, "appel de la fenêtre {} : {}", label, command);
    // Shell services ("plugin:…") go to their router, which applies the permission table.
    // The text is written where the command ended, so that a long answer keeps the main
    // thread only as long as WebKit takes to carry it.
    auto answer = [pending, command](InvokeOutcome outcome) {
        post_to_main([pending, text = wire_answer_text(std::move(outcome), command)]() mutable {
            pending->settle_text(std::move(text));
        });
    };
    if (plugins::is_plugin_command(command))
        plugin_invoke_from_page(app, label, command, std::move(body.payload), answer);
    else
        invoke_handler(app, label, command, std::move(body), answer);
}

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto* bridge = static_cast<Bridge*>(data);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), wants_text(message));
    char const* uri = bridge->view ? webkit_web_view_get_uri(bridge->view) : nullptr;
    if (!uri || !is_own_origin(uri)) {
        log::warn(log::lib, "appel refusé depuis une origine étrangère : {}", uri ? uri : "(aucune)");
        pending->settle("err", std::string(FOREIGN_ORIGIN_REFUSAL));
        return TRUE;
    }
    auto call = read_call(message);
    if (!call) {
        pending->settle("err", std::string(UNREADABLE_CALL_TEXT));
        return TRUE;
    }
    if (!call->args_text || call->args_text->size() < READ_OFF_MAIN_FROM) {
        if (call->args_text) {
            auto body = parse_call_body(*call->args_text);
            if (!body) {
                pending->settle("err", std::string(UNREADABLE_CALL_TEXT));
                return TRUE;
            }
            call->body = std::move(*body);
        }
        dispatch_call(bridge->app, bridge->label, pending, call->name, std::move(call->body));
        return TRUE;
    }
    // A long text (an import's slice of 100,000 cells) is read on the blocking pool; the call
    // then starts from the main thread as any other (the window may be gone by then: the
    // app and the label are what the call needs).
    TaskRuntime::shared().spawn_blocking([&app = bridge->app, label = bridge->label, pending,
                                          name = std::move(call->name), text = std::move(*call->args_text)]() mutable {
        auto body = parse_call_body(text);
        std::string{}.swap(text);
        auto read = std::make_shared<std::optional<CallBody>>(std::move(body));
        post_to_main([&app, label = std::move(label), pending, name = std::move(name), read]() {
            if (!*read) {
                pending->settle("err", std::string(UNREADABLE_CALL_TEXT));
                return;
            }
            dispatch_call(app, label, pending, name, std::move(**read));
        });
    });
    return TRUE;
}

} // namespace

WebKitUserContentManager* new_invoke_content_manager(App& app, std::string label) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    auto* bridge = new Bridge{app, std::move(label), nullptr};
    g_object_set_data_full(G_OBJECT(manager), "varelix-bridge", bridge,
                           [](gpointer data) { delete static_cast<Bridge*>(data); });
    g_signal_connect(manager, "script-message-with-reply-received::invoke", G_CALLBACK(on_invoke), bridge);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, INVOKE_HANDLER_NAME, nullptr);

    return manager;
}

void attach_invoke_view(WebKitUserContentManager* manager, WebKitWebView* view) {
    auto* bridge = static_cast<Bridge*>(g_object_get_data(G_OBJECT(manager), "varelix-bridge"));
    if (bridge)
        bridge->view = view;
}

std::string emit_script(std::string_view event, nlohmann::ordered_json const& payload) {
    auto event_text = to_wire_text(nlohmann::ordered_json(std::string(event)));
    auto payload_text = to_wire_text(payload);
    return std::string("typeof ") + EMIT_FUNCTION + " === \"function\" && " + EMIT_FUNCTION + "(" + event_text + ", " +
           payload_text + ");";
}

} // namespace varelix::platform
