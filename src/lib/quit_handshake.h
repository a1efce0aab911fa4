// Quitting is a handshake, so pending saves are never cut short: the program clears the
// quit gate and warns the pages with "app://before-quit"; the front end finishes its saves
// and calls cmd_app_ready_to_quit; a short-lived thread ends the process as soon as the gate
// is set, or after QUIT_GRACE at the latest.
//
// States of one quit: running (gate false) -> waiting (gate cleared, event sent, waiter
// started) -> exiting (the waiter, or a failed emit, asked the shell for exit code 0).
// A second quit while waiting clears the gate again and starts a second waiter; whichever
// asks first ends the process. The tray's quit item, SIGTERM and the end of the desktop
// session all enter here.
#pragma once

#include "app/app.h"
#include "lib/quit_gate.h"

#include <chrono>
#include <memory>

namespace varelix {

inline constexpr char const* BEFORE_QUIT_EVENT = "app://before-quit";
inline constexpr std::chrono::milliseconds QUIT_POLL_INTERVAL{20};
inline constexpr std::chrono::milliseconds QUIT_GRACE{1500};

// Starts one quit; returns at once, leaving the main thread free for the front end's call.
// A waiter thread that cannot be created stops the process (panic).
void request_quit(App& app);

// The body of the quit thread: asks the shell for exit code 0 once the gate is seen set,
// or once QUIT_GRACE has passed.
void quit_waiter(App& app, std::shared_ptr<QuitGate> gate);

// cmd_app_ready_to_quit's effect.
void mark_ready_to_quit(QuitGate& gate);

// How long the exit waits for database work still running when the session ends: the
// longest statement the pages send, one slice of 100,000 cells or formatting rows, takes
// about a second.
inline constexpr std::chrono::milliseconds EXIT_DRAIN{3000};

// The last step of every exit, once the event loop has ended: an open session ends as a
// logout ends it (local endpoint stopped, key wiped, connections closed). It must run
// before `exit`: SQLCipher frees its codec contexts in an atexit handler registered at the
// first database open, which runs before the statics holding the session are destroyed,
// and a connection closed after it reads freed memory. For the same reason it waits, up to
// `drain`, until every connection lent to a command still running (an import's slice being
// committed when the user quits) is given back: OpenSSL's own atexit clean-up pulls the
// random source from under a commit that is still encrypting its pages. Nothing happens
// before setup ran.
void end_session_for_exit(App& app, std::chrono::milliseconds drain = EXIT_DRAIN);

} // namespace varelix
