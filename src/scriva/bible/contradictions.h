// Contradiction detection over the live facts of one document: four rules, one per fact
// kind. Nothing is stored; every call recomputes the list.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "scriva/bible/records.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace varelix::scriva::bible {

struct Contradiction {
    FactKind kind = FactKind::Attribute;
    EntityFact fact_a;
    EntityFact fact_b;
    std::optional<std::string> narrative_label_a;
    std::optional<std::string> narrative_label_b;
    std::optional<std::string> mention_id_a;
    std::optional<std::string> mention_id_b;
    std::string message_key;
};

// Attribute, presence, possession, then order contradictions. Within a rule, groups come
// in the order their first fact was loaded, so two checks of unchanged data agree.
[[nodiscard]] std::vector<Contradiction> find_contradictions(std::vector<NarrativeTime> const& times,
                                                             std::vector<EntityFact> const& facts);
[[nodiscard]] std::expected<std::vector<Contradiction>, CommandError>
detect_contradictions(db::TenantScopedConn& conn, std::string const& document_id);

} // namespace varelix::scriva::bible
