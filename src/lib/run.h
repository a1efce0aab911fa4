// The library's entry: prepares logging, detects portable mode, builds the application
// context on its own thread and hands the main thread to the event loop. Never returns.
#pragma once

namespace varelix {

[[noreturn]] void run();

} // namespace varelix
