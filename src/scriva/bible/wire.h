// The story bible's wire: its records read out of a command's arguments and its JSON forms,
// every key present (null for an absent member), in the order the front end reads.
#pragma once

#include "ipc/args.h"
#include "scriva/bible/contradictions.h"
#include "scriva/bible/entities.h"
#include "scriva/bible/facts.h"
#include "scriva/bible/mentions.h"
#include "scriva/bible/narrative_times.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string_view>
#include <vector>

namespace varelix::scriva::bible {

[[nodiscard]] std::expected<EntityInput, ArgError> read_entity_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<EntityPatch, ArgError> read_entity_patch(Args const& args, std::string_view key);
[[nodiscard]] std::expected<NarrativeTimeInput, ArgError> read_narrative_time_input(Args const& args,
                                                                                    std::string_view key);
[[nodiscard]] std::expected<NarrativeTimePatch, ArgError> read_narrative_time_patch(Args const& args,
                                                                                    std::string_view key);
[[nodiscard]] std::expected<EntityFactInput, ArgError> read_fact_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<EntityFactPatch, ArgError> read_fact_patch(Args const& args, std::string_view key);
// Each element an object, or an array [entity_id, position_from, position_to, text_snippet].
[[nodiscard]] std::expected<std::vector<MentionInput>, ArgError> read_mention_inputs(Args const& args,
                                                                                     std::string_view key);

[[nodiscard]] nlohmann::ordered_json entity_json(Entity const& entity);
[[nodiscard]] nlohmann::ordered_json narrative_time_json(NarrativeTime const& time);
[[nodiscard]] nlohmann::ordered_json fact_json(EntityFact const& fact);
[[nodiscard]] nlohmann::ordered_json mention_json(Mention const& mention);
[[nodiscard]] nlohmann::ordered_json mention_with_document_json(MentionWithDocument const& row);
[[nodiscard]] nlohmann::ordered_json mention_with_entity_json(MentionWithEntity const& row);
[[nodiscard]] nlohmann::ordered_json contradiction_json(Contradiction const& contradiction);

} // namespace varelix::scriva::bible
