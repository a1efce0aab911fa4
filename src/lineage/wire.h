// The lineage commands' JSON form. Included by the commands only.
#pragma once

#include "lineage/lineage.h"

#include <nlohmann/json.hpp>

namespace varelix::lineage {

// {document_id, origin_id, audience, created_at}.
[[nodiscard]] nlohmann::ordered_json lineage_entry_json(LineageEntry const& entry);

} // namespace varelix::lineage
