// How a patch member that may clear a nullable column merges with the stored value.
#pragma once

#include "core/change.h"

#include <optional>

namespace varelix::scriva::bible {

// The value a Set carries; nothing for Leave and Clear.
template <typename T>
[[nodiscard]] std::optional<T> set_value(Change<T> const& change) {
    return change.sets() ? std::optional<T>(change.value) : std::nullopt;
}

// Leave keeps the stored value, Clear empties it, Set replaces it.
template <typename T>
[[nodiscard]] std::optional<T> merged(Change<T> const& change, std::optional<T> const& stored) {
    return change.leaves() ? stored : set_value(change);
}

} // namespace varelix::scriva::bible
