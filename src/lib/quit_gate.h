// The quit gate: set by the front end once its pending saves are done, so the waiting
// quit thread can end the process. Stores and loads are sequentially consistent.
#pragma once

#include <atomic>

namespace varelix {

struct QuitGate {
    std::atomic<bool> ready{false};
};

} // namespace varelix
