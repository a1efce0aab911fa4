// The notes commands' JSON: reading the `input` and `patch` records with the dispatcher's
// invalid-args texts, and writing every reply record with its keys in their fixed order.
// Included by commands.cpp only.
#pragma once

#include "ipc/args.h"
#include "notella/aliases.h"
#include "notella/bridges.h"
#include "notella/collection.h"
#include "notella/link_graph.h"
#include "notella/note.h"
#include "notella/search.h"
#include "notella/tags.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace varelix::notella {

// An object with `title` (required), `content_md` (default empty) and `content_text`, or an
// array of one to three of them in that order.
[[nodiscard]] std::expected<NoteInput, ArgError> read_note_input(Args const& args, std::string_view key);
// An object of optional members; null is the same as absent.
[[nodiscard]] std::expected<NotePatch, ArgError> read_note_patch(Args const& args, std::string_view key);
[[nodiscard]] std::expected<BridgeInput, ArgError> read_bridge_input(Args const& args, std::string_view key);

[[nodiscard]] nlohmann::ordered_json note_json(Note const& note);
[[nodiscard]] nlohmann::ordered_json backlink_json(Backlink const& link);
[[nodiscard]] nlohmann::ordered_json neighbor_json(NoteNeighbor const& neighbor);
[[nodiscard]] nlohmann::ordered_json tag_json(NoteTag const& tag);
[[nodiscard]] nlohmann::ordered_json alias_json(NoteAlias const& alias);
[[nodiscard]] nlohmann::ordered_json bridge_json(NoteBridge const& bridge);
[[nodiscard]] nlohmann::ordered_json artefact_note_link_json(ArtefactNoteLink const& link);
[[nodiscard]] nlohmann::ordered_json search_hit_json(NoteSearchHit const& hit);
[[nodiscard]] nlohmann::ordered_json link_pair_json(NoteLinkPair const& pair);
[[nodiscard]] nlohmann::ordered_json tag_pair_json(std::pair<std::string, std::string> const& pair);
[[nodiscard]] nlohmann::ordered_json text_json(std::string const& text);

} // namespace varelix::notella
