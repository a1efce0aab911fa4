// Test automation of the main window through WebKitGTK's WebDriver (WebKitWebDriver). The
// driver starts the program with the arguments the test names and a private inspector
// address; `--automation` among the arguments is the only thing that allows automation, so
// a program started by a user can never be driven from outside.
#pragma once

#include <string>
#include <string_view>
#include <vector>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace varelix::platform {

inline constexpr std::string_view AUTOMATION_ARGUMENT = "--automation";

// Whether the process's arguments (program path first) start it for automated tests.
[[nodiscard]] bool automation_requested(std::vector<std::string> const& arguments);

// Allows automation in `context`: every browsing context a WebDriver session asks for is
// `view`, which must have been created with "is-controlled-by-automation" set. Both must
// outlive the context's sessions.
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

} // namespace varelix::platform
