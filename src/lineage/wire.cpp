// The lineage commands' JSON form.
#include "lineage/wire.h"

namespace varelix::lineage {

// Builds one list entry as an ordered JSON object, so the keys keep the order of the assignments
// below.
nlohmann::ordered_json lineage_entry_json(LineageEntry const& entry) {
    nlohmann::ordered_json out;
    out["document_id"] = entry.document_id;
    out["origin_id"] = entry.origin_id;
    out["audience"] = entry.audience;
    out["created_at"] = entry.created_at;
    return out;
}

} // namespace varelix::lineage
