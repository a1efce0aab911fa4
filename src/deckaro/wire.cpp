// The presentation module's wire.
#include "deckaro/wire.h"

#include "core/json_util.h"
#include "ipc/record_reader.h"

namespace varelix::deckaro {

// Turns command arguments into the module's input structs and its records into JSON answers. Each
// reader fetches the argument, opens it as a named record and reads the members one by one,
// returning the first error it meets, so the struct is built only once every member has been read.
// Readers settle shape and type; the rules on sizes, names, indexes and masters belong to the
// store calls that receive the structs. The writers fill an ordered_json, so members appear in the
// order they are assigned.
std::expected<DeckInput, ArgError> read_deck_input(Args const& args, std::string_view key) {
    auto value = args.value_in_place(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, **value, "DeckInput");
    if (!record)
        return std::unexpected(record.error());
    auto name = record->text("name");
    if (!name)
        return std::unexpected(name.error());
    // Only the deck document goes through a _taken reader, and only after value_in_place; the
    // short name is read the plain way.
    auto deck = record->text_taken("deck_json");
    if (!deck)
        return std::unexpected(deck.error());
    return DeckInput{std::move(*name), std::move(*deck)};
}

// Both members stay optional all the way to the UPDATE, where COALESCE keeps the stored value for
// one that was not given. A patch with neither is not refused here: update_deck makes that test.
std::expected<DeckPatch, ArgError> read_deck_patch(Args const& args, std::string_view key) {
    auto value = args.value_in_place(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, **value, "DeckPatch");
    if (!record)
        return std::unexpected(record.error());
    auto name = record->optional_text("name");
    if (!name)
        return std::unexpected(name.error());
    auto deck = record->optional_text_taken("deck_json");
    if (!deck)
        return std::unexpected(deck.error());
    return DeckPatch{std::move(*name), std::move(*deck)};
}

std::expected<DeckSnapshotInput, ArgError> read_deck_snapshot_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "DeckSnapshotInput");
    if (!record)
        return std::unexpected(record.error());
    auto deck_id = record->text("deck_id");
    if (!deck_id)
        return std::unexpected(deck_id.error());
    auto label = record->optional_text("label");
    if (!label)
        return std::unexpected(label.error());
    // Passed on as plain text; no list of accepted kinds is applied at this point.
    auto kind = record->optional_text("kind");
    if (!kind)
        return std::unexpected(kind.error());
    return DeckSnapshotInput{std::move(*deck_id), std::move(*label), std::move(*kind)};
}

std::expected<SlideOverlayInput, ArgError> read_slide_overlay_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "SlideOverlayInput");
    if (!record)
        return std::unexpected(record.error());
    auto document_id = record->text("document_id");
    if (!document_id)
        return std::unexpected(document_id.error());
    // A negative index gets through here and is refused later by check_slide_overlay.
    auto slide_index = record->int64("slide_index");
    if (!slide_index)
        return std::unexpected(slide_index.error());
    auto overlay = record->text("overlay_json");
    if (!overlay)
        return std::unexpected(overlay.error());
    return SlideOverlayInput{std::move(*document_id), *slide_index, std::move(*overlay)};
}

std::expected<OverlaySettingsInput, ArgError> read_overlay_settings_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "OverlaySettingsInput");
    if (!record)
        return std::unexpected(record.error());
    auto document_id = record->text("document_id");
    if (!document_id)
        return std::unexpected(document_id.error());
    // An empty optional here is not "leave unchanged": save_overlay_settings stores it as null,
    // which clears the document's master.
    auto master_id = record->optional_text("master_id");
    if (!master_id)
        return std::unexpected(master_id.error());
    return OverlaySettingsInput{std::move(*document_id), std::move(*master_id)};
}

// Takes the deck by value so that a caller who moves it in pays for no copy of the document, whose
// text is then moved on into the answer.
nlohmann::ordered_json deck_json(Deck d) {
    // Room for the five members first: the object's storage copies its members when it
    // grows (their keys are const), and one of them is the whole document.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // The count must cover every member assigned below; a sixth one would make the storage grow
    // and copy the document already placed in it.
    out.get_ref<nlohmann::ordered_json::object_t&>().reserve(5);
    out["id"] = std::move(d.id);
    out["name"] = std::move(d.name);
    out["deck_json"] = std::move(d.deck_json);
    out["created_at"] = d.created_at;
    out["updated_at"] = d.updated_at;
    return out;
}

// Carries the document's size in place of its text, which the listing query never loads.
nlohmann::ordered_json deck_summary_json(DeckSummary const& d) {
    nlohmann::ordered_json out;
    out["id"] = d.id;
    out["name"] = d.name;
    out["created_at"] = d.created_at;
    out["updated_at"] = d.updated_at;
    out["size_bytes"] = d.size_bytes;
    return out;
}

nlohmann::ordered_json deck_snapshot_json(DeckSnapshot const& s, VersionPayloads payloads) {
    nlohmann::ordered_json out;
    out["id"] = s.id;
    out["deck_id"] = s.deck_id;
    out["name"] = s.name;
    // Without payloads the key is left out altogether rather than sent as null, so a reader can
    // tell an omitted document from an empty one.
    if (payloads == VersionPayloads::Included)
        out["deck_json"] = s.deck_json;
    // The label key is written whether or not there is a label, unlike deck_json above.
    out["label"] = or_null(s.label);
    out["snapshot_at"] = s.snapshot_at;
    out["kind"] = s.kind;
    return out;
}

nlohmann::ordered_json slide_overlay_json(SlideOverlayRecord const& r) {
    nlohmann::ordered_json out;
    out["id"] = r.id;
    out["document_id"] = r.document_id;
    out["slide_index"] = r.slide_index;
    out["overlay_json"] = r.overlay_json;
    out["created_at"] = r.created_at;
    out["updated_at"] = r.updated_at;
    return out;
}

nlohmann::ordered_json overlay_settings_json(OverlaySettings const& s) {
    nlohmann::ordered_json out;
    out["document_id"] = s.document_id;
    // Written even when no master is chosen, so the answer has the same three members in both
    // cases.
    out["master_id"] = or_null(s.master_id);
    out["updated_at"] = s.updated_at;
    return out;
}

} // namespace varelix::deckaro
