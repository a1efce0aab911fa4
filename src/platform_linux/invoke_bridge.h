// The invoke bridge: pages call `window.webkit.messageHandlers.invoke.postMessage({cmd,
// args})` and get a promise that resolves with the answer {"ok": value} or {"err": error
// value}, or with that answer's JSON text when the message says `text: true`; the page's
// transport (web/src/ipc/transport.ts) asks for the text and turns it into the value or a
// rejection, as it does for the harness. WebKit can only reject with an Error text, so the
// error value travels inside the answer. Events reach the pages through
// `window.__varelixEmit(event, payload)`.
//
// WebKit does not say which frame posted a message, so the bridge holds the whole web view
// to our own origin instead: a call is accepted only while the view shows a page of
// varelix://localhost, and the view's navigation policy (web_view_policy.h) keeps every
// frame of it on that origin, so no page or frame of another origin can ever post.
#pragma once

#include "app/app.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace varelix::platform {

inline constexpr char const* INVOKE_HANDLER_NAME = "invoke";
inline constexpr char const* EMIT_FUNCTION = "window.__varelixEmit";
inline constexpr std::string_view FOREIGN_ORIGIN_REFUSAL = "commande refusée : origine non autorisée";
inline constexpr std::string_view UNREADABLE_CALL_TEXT = "appel illisible : {cmd, args} attendu";

// A user content manager whose "invoke" handler answers calls of the web view labelled
// `label` (a new reference). The label and the app must outlive every view using it.
[[nodiscard]] WebKitUserContentManager* new_invoke_content_manager(App& app, std::string label);
// Binds the manager's handler to the view whose URI it checks; call once after creating it.
void attach_invoke_view(WebKitUserContentManager* manager, WebKitWebView* view);

// The script that hands one event to the page's listener; nothing happens in a page that
// has none.
[[nodiscard]] std::string emit_script(std::string_view event, nlohmann::ordered_json const& payload);

} // namespace varelix::platform
