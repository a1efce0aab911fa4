// Small JSON helpers shared by the modules' reply writers.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>

namespace varelix {

// The value, or JSON null when there is none.
template <typename T>
[[nodiscard]] nlohmann::ordered_json or_null(std::optional<T> const& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

} // namespace varelix
