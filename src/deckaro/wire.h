// The presentation module's wire: its records read out of a command's arguments (failures
// are the dispatcher's invalid-args texts) and its JSON forms, keys in the order the page
// reads them. Included by the commands only.
#pragma once

#include "deckaro/deck.h"
#include "deckaro/deck_snapshot.h"
#include "deckaro/overlays.h"
#include "ipc/args.h"
#include "version_model/snapshot_model.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string_view>

namespace varelix::deckaro {

[[nodiscard]] std::expected<DeckInput, ArgError> read_deck_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<DeckPatch, ArgError> read_deck_patch(Args const& args, std::string_view key);
[[nodiscard]] std::expected<DeckSnapshotInput, ArgError> read_deck_snapshot_input(Args const& args,
                                                                                  std::string_view key);
[[nodiscard]] std::expected<SlideOverlayInput, ArgError> read_slide_overlay_input(Args const& args,
                                                                                  std::string_view key);
[[nodiscard]] std::expected<OverlaySettingsInput, ArgError> read_overlay_settings_input(Args const& args,
                                                                                        std::string_view key);

// {id, name, deck_json, created_at, updated_at}
// Takes the deck by value: a caller done with it moves its document in rather than copying it.
[[nodiscard]] nlohmann::ordered_json deck_json(Deck deck);
// {id, name, created_at, updated_at, size_bytes}
[[nodiscard]] nlohmann::ordered_json deck_summary_json(DeckSummary const& summary);
// {id, deck_id, name, deck_json, label, snapshot_at, kind}; without deck_json when the
// payload is left out.
[[nodiscard]] nlohmann::ordered_json deck_snapshot_json(DeckSnapshot const& snapshot,
                                                        VersionPayloads payloads = VersionPayloads::Included);
// {id, document_id, slide_index, overlay_json, created_at, updated_at}
[[nodiscard]] nlohmann::ordered_json slide_overlay_json(SlideOverlayRecord const& record);
// {document_id, master_id, updated_at}
[[nodiscard]] nlohmann::ordered_json overlay_settings_json(OverlaySettings const& settings);

} // namespace varelix::deckaro
