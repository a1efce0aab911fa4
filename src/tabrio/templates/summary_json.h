// The gallery's view of the registry: one summary per template with a preview of its
// sheets, placeholders, addresses and "auto" types as the registry gives them.
#pragma once

#include "tabrio/templates/registry.h"

#include <nlohmann/json.hpp>

namespace varelix::tabrio {

[[nodiscard]] nlohmann::ordered_json template_summary_json(TemplateDefinition const& definition);

} // namespace varelix::tabrio
