// The running application as commands and handlers see it: the managed state, the desktop
// shell and the application context.
#pragma once

#include "app/managed_state.h"
#include "context/app_context.h"
#include "platform/shell.h"

namespace varelix {

struct App {
    ManagedStateRegistry states;
    platform::Shell* shell = nullptr;
    AppContext const* context = nullptr;
};

// The shell's request to end the application with an exit code.
void request_app_exit(App& app, int code);

} // namespace varelix
