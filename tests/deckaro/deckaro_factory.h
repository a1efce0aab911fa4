// The decks of the presentation-module tests, made through the create command with the
// defaults filled in: make_deck(s, {.name = "Bilan"}).
#pragma once

#include "support/session_fixture.h"

#include <nlohmann/json.hpp>

#include <string>

namespace varelix::testing {

struct DeckFields {
    std::string name = "Deck";
    std::string deck_json = "{}";
};

// The created deck as the command answered it.
inline nlohmann::ordered_json make_deck(SessionFixture& s, DeckFields const& fields = {}) {
    return s.ok("cmd_deckaro_create_deck", {{"input", {{"name", fields.name}, {"deck_json", fields.deck_json}}}});
}

inline std::string make_deck_id(SessionFixture& s, DeckFields const& fields = {}) { return make_deck(s, fields)["id"]; }

// A document of the document module, for the overlays that belong to one.
inline std::string make_overlay_document_id(SessionFixture& s) {
    return s.ok("cmd_scriva_create_document", {{"input", {{"title", "Exposé"}, {"content_json", "{}"}}}})["id"];
}

} // namespace varelix::testing
