// JSON of the notes commands.
#include "notella/wire.h"

#include "core/json_util.h"
#include "ipc/record_reader.h"

#include <cmath>
#include <fmt/format.h>

namespace varelix::notella {

namespace {

// A member read with its record's reasons; absent and null both leave `out` empty.
std::expected<void, ArgError> read_text(RecordReader const& record, std::string_view member,
                                        std::optional<std::string>& out) {
    auto value = record.optional_text(member);
    if (!value)
        return std::unexpected(value.error());
    out = std::move(*value);
    return {};
}

// The array form of NoteInput: one to three values in field order.
std::expected<NoteInput, ArgError> read_note_input_array(Args const& args, std::string_view key,
                                                         nlohmann::json const& values) {
    // An empty array or one with four or more values is refused. One or two values pass, and the
    // fields not given keep their defaults: ["A"] sets the title alone.
    if (values.empty() || values.size() > 3)
        return std::unexpected(args.invalid(
            key, fmt::format("invalid length {}, expected struct NoteInput with 3 elements", values.size())));
    NoteInput input;
    for (size_t i = 0; i < values.size(); ++i) {
        auto const& value = values[i];
        // Null is accepted in the third position only, where it leaves content_text without a
        // value. A null title or content_md falls through to the type error below.
        if (i == 2 && value.is_null())
            continue;
        // The type is tested before get<std::string>(), which throws on other JSON types.
        // content_text.emplace() is reached only for a real string, so an empty string there still
        // counts as given, unlike null.
        if (!value.is_string())
            return std::unexpected(args.invalid_type(key, value, "a string"));
        (i == 0 ? input.title : i == 1 ? input.content_md : input.content_text.emplace()) = value.get<std::string>();
    }
    return input;
}

} // namespace

// The JSON type picks the form: an array goes to read_note_input_array, and anything else goes to
// RecordReader::open, whose error is returned as it is. Members are read in the order title,
// content_md, content_text, and the first failure ends the read, so that order decides which error
// the caller sees when several members are bad.
std::expected<NoteInput, ArgError> read_note_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    if (value->is_array())
        return read_note_input_array(args, key, *value);
    auto record = RecordReader::open(args, key, *value, "NoteInput");
    if (!record)
        return std::unexpected(record.error());
    auto title = record->text("title");
    if (!title)
        return std::unexpected(title.error());
    // Title is in place before the optional members are read; content_md starts as empty text, the
    // value kept when the member is absent.
    NoteInput input{std::move(*title), "", std::nullopt};
    // content_md may be absent (empty), never null.
    if (value->contains("content_md")) {
        auto content_md = record->text("content_md");
        if (!content_md)
            return std::unexpected(content_md.error());
        input.content_md = std::move(*content_md);
    }
    if (auto read = read_text(*record, "content_text", input.content_text); !read)
        return std::unexpected(read.error());
    return input;
}

// Each member is read on its own into an optional field, and a field left empty means the record
// asked for nothing there. The first bad member ends the read, and the partly filled patch is
// dropped.
std::expected<NotePatch, ArgError> read_note_patch(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "NotePatch");
    if (!record)
        return std::unexpected(record.error());
    NotePatch patch;
    // Each pair ties a JSON name to the address of the field it fills. The list only compiles
    // while all the fields share one type, so a member of another type needs its own read, as
    // color_id has below.
    for (auto [member, out] :
         {std::pair{"title", &patch.title}, std::pair{"content_md", &patch.content_md},
          std::pair{"content_text", &patch.content_text}, std::pair{"color_hex", &patch.color_hex}})
        if (auto read = read_text(*record, member, *out); !read)
            return std::unexpected(read.error());
    auto color_id = record->int64_change("color_id");
    if (!color_id)
        return std::unexpected(color_id.error());
    // The field is assigned only when the change sets something; otherwise patch.color_id keeps
    // its initial state.
    if (color_id->sets())
        patch.color_id = color_id->value;
    return patch;
}

// note_id, artefact_kind and artefact_ref go through text(), so a failure on one of them is
// returned at once, while label goes through read_text and may be absent or null. No check is made
// here on which kinds exist or whether the note does.
std::expected<BridgeInput, ArgError> read_bridge_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "BridgeInput");
    if (!record)
        return std::unexpected(record.error());
    BridgeInput input;
    // The pointers lead into the local input, so each text lands straight in its field. On an
    // error the half-filled record is discarded with the function.
    for (auto [member, out] : {std::pair{"note_id", &input.note_id}, std::pair{"artefact_kind", &input.artefact_kind},
                               std::pair{"artefact_ref", &input.artefact_ref}}) {
        auto text = record->text(member);
        if (!text)
            return std::unexpected(text.error());
        *out = std::move(*text);
    }
    if (auto read = read_text(*record, "label", input.label); !read)
        return std::unexpected(read.error());
    return input;
}

// ordered_json keeps keys in the order of insertion, so the order of these assignments is the
// order in the reply, and moving a line changes the output. search_hit_json builds on this record:
// a key added here also appears in every search hit.
nlohmann::ordered_json note_json(Note const& note) {
    nlohmann::ordered_json out;
    out["id"] = note.id;
    out["title"] = note.title;
    out["content_md"] = note.content_md;
    // Assigning through the key writes it even when the optional is empty, so readers find the
    // same set of keys for each note.
    out["content_text"] = or_null(note.content_text);
    out["color_id"] = or_null(note.color_id);
    out["color_hex"] = or_null(note.color_hex);
    out["created_at"] = note.created_at;
    out["updated_at"] = note.updated_at;
    out["deleted_at"] = or_null(note.deleted_at);
    out["pinned"] = note.pinned;
    return out;
}

// context is the one member that may be without a value; its key is still written.
nlohmann::ordered_json backlink_json(Backlink const& link) {
    nlohmann::ordered_json out;
    out["link_id"] = link.link_id;
    out["source_note_id"] = link.source_note_id;
    out["source_title"] = link.source_title;
    out["target_title"] = link.target_title;
    out["context"] = or_null(link.context);
    out["created_at"] = link.created_at;
    return out;
}

nlohmann::ordered_json neighbor_json(NoteNeighbor const& neighbor) {
    nlohmann::ordered_json out;
    out["note_id"] = neighbor.note_id;
    out["title"] = neighbor.title;
    out["depth"] = neighbor.depth;
    // Outgoing is the only value tested, so a further LinkDirection value would be written as
    // "incoming" until this line is changed.
    out["direction"] = neighbor.direction == LinkDirection::Outgoing ? "outgoing" : "incoming";
    return out;
}

nlohmann::ordered_json tag_json(NoteTag const& tag) {
    nlohmann::ordered_json out;
    out["id"] = tag.id;
    out["note_id"] = tag.note_id;
    out["tag"] = tag.tag;
    out["created_at"] = tag.created_at;
    return out;
}

nlohmann::ordered_json alias_json(NoteAlias const& alias) {
    nlohmann::ordered_json out;
    out["id"] = alias.id;
    out["note_id"] = alias.note_id;
    out["alias"] = alias.alias;
    out["created_at"] = alias.created_at;
    return out;
}

nlohmann::ordered_json bridge_json(NoteBridge const& bridge) {
    nlohmann::ordered_json out;
    out["id"] = bridge.id;
    out["note_id"] = bridge.note_id;
    out["artefact_kind"] = bridge.artefact_kind;
    out["artefact_ref"] = bridge.artefact_ref;
    out["label"] = or_null(bridge.label);
    out["created_at"] = bridge.created_at;
    return out;
}

// The identifier goes out as bridge_id, not as id the way bridge_json writes it, and the
// artefact's kind and reference are not repeated.
nlohmann::ordered_json artefact_note_link_json(ArtefactNoteLink const& link) {
    nlohmann::ordered_json out;
    out["bridge_id"] = link.bridge_id;
    out["note_id"] = link.note_id;
    out["note_title"] = link.note_title;
    out["label"] = or_null(link.label);
    out["created_at"] = link.created_at;
    return out;
}

// The hit is flat: the note's own keys come first, then snippet and rank at the same level, not a
// nested note object.
nlohmann::ordered_json search_hit_json(NoteSearchHit const& hit) {
    auto out = note_json(hit.note);
    out["snippet"] = hit.snippet;
    // JSON has no form for NaN or infinity, so such a rank becomes null. Both branches are wrapped
    // because the conditional operator needs one common type.
    out["rank"] = std::isfinite(hit.rank) ? nlohmann::ordered_json(hit.rank) : nlohmann::ordered_json(nullptr);
    return out;
}

nlohmann::ordered_json link_pair_json(NoteLinkPair const& pair) {
    nlohmann::ordered_json out;
    out["source_note_id"] = pair.source_note_id;
    out["target_note_id"] = pair.target_note_id;
    return out;
}

// The pair is written as a two-element array, such as ["a","b"], with the order of first and
// second kept. Calling array() fixes that form, where a bare brace list would let the library
// choose between array and object from its contents.
nlohmann::ordered_json tag_pair_json(std::pair<std::string, std::string> const& pair) {
    return nlohmann::ordered_json::array({pair.first, pair.second});
}

// The implicit conversion makes a JSON string and parses nothing, so text that looks like JSON
// still goes out as quoted text.
nlohmann::ordered_json text_json(std::string const& text) { return text; }

} // namespace varelix::notella
