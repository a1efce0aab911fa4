// A member of an edit that may be left alone, cleared (JSON null) or set: the one way a
// patch record says what it does to each member it can clear.
#pragma once

#include <utility>

namespace varelix {

template <typename T>
struct Change {
    enum class Action { Leave, Clear, Set };
    Action action = Action::Leave;
    T value{};

    [[nodiscard]] bool leaves() const { return action == Action::Leave; }
    [[nodiscard]] bool sets() const { return action == Action::Set; }
    [[nodiscard]] static Change set(T v) { return {Action::Set, std::move(v)}; }
    [[nodiscard]] static Change clear() { return {Action::Clear, T{}}; }
};

} // namespace varelix
