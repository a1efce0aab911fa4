// The models installed in a local runtime (/api/tags), at any assistant level.
#pragma once

#include "mindra/mindra_error.h"
#include "mindra/settings.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace varelix::mindra {

// The runtime address the list asks: a given `base_url` that is not blank, else the stored
// one (exactly as stored), else the default.
[[nodiscard]] std::string local_models_address(std::optional<std::string> const& base_url,
                                               MindraSettings const* settings);

// The names of the installed models, in the runtime's order.
[[nodiscard]] std::expected<std::vector<std::string>, MindraError> list_local_models(std::string const& address);

} // namespace varelix::mindra
