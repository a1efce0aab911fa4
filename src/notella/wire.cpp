// JSON of the notes commands.
#include "notella/wire.h"

#include "core/json_util.h"

#include <cmath>
#include <fmt/format.h>

namespace varelix::notella {

namespace {

// One member of a record argument: absent, null or a value of the expected JSON type.
class Members {
public:
    Members(Args const& args, std::string_view key) : m_args(args), m_key(key) {}

    // Reads `value` (null or absent leaves `out` alone) into a text.
    std::expected<void, ArgError> text(nlohmann::json const* value, std::optional<std::string>& out) const {
        if (!value || value->is_null())
            return {};
        if (!value->is_string())
            return std::unexpected(m_args.invalid_type(m_key, *value, "a string"));
        out = value->get<std::string>();
        return {};
    }
    std::expected<void, ArgError> integer(nlohmann::json const* value, std::optional<int64_t>& out) const {
        if (!value || value->is_null())
            return {};
        if (value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return std::unexpected(
                m_args.invalid(m_key, "invalid value: " + describe_json_value(*value) + ", expected i64"));
        if (!value->is_number_integer())
            return std::unexpected(m_args.invalid_type(m_key, *value, "i64"));
        out = value->get<int64_t>();
        return {};
    }
    ArgError missing(std::string_view name) const {
        return m_args.invalid(m_key, "missing field `" + std::string(name) + "`");
    }

private:
    Args const& m_args;
    std::string_view m_key;
};

nlohmann::json const* member(nlohmann::json const& object, std::string_view name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// The record's members in declaration order, from an object (by name) or an array (by place).
std::vector<nlohmann::json const*> members_of(nlohmann::json const& value, std::vector<std::string_view> const& names) {
    std::vector<nlohmann::json const*> out;
    for (size_t i = 0; i < names.size(); ++i)
        out.push_back(value.is_object() ? member(value, names[i]) : i < value.size() ? &value[i] : nullptr);
    return out;
}

} // namespace

std::expected<NoteInput, ArgError> read_note_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    if (!value->is_object() && !value->is_array())
        return std::unexpected(args.invalid_type(key, *value, "struct NoteInput"));
    if (value->is_array() && (value->empty() || value->size() > 3))
        return std::unexpected(args.invalid(
            key, fmt::format("invalid length {}, expected struct NoteInput with 3 elements", value->size())));
    Members read(args, key);
    auto fields = members_of(*value, {"title", "content_md", "content_text"});
    if (!fields[0] || fields[0]->is_null()) {
        if (!fields[0])
            return std::unexpected(read.missing("title"));
        return std::unexpected(args.invalid_type(key, *fields[0], "a string"));
    }
    std::optional<std::string> title, content_md;
    NoteInput input;
    for (auto result : {read.text(fields[0], title), read.text(fields[1], content_md),
                        read.text(fields[2], input.content_text)})
        if (!result)
            return std::unexpected(result.error());
    if (fields[1] && fields[1]->is_null())
        return std::unexpected(args.invalid_type(key, *fields[1], "a string"));
    input.title = std::move(*title);
    input.content_md = content_md.value_or("");
    return input;
}

std::expected<NotePatch, ArgError> read_note_patch(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    if (!value->is_object())
        return std::unexpected(args.invalid_type(key, *value, "struct NotePatch"));
    Members read(args, key);
    NotePatch patch;
    for (auto result : {read.text(member(*value, "title"), patch.title),
                        read.text(member(*value, "content_md"), patch.content_md),
                        read.text(member(*value, "content_text"), patch.content_text),
                        read.integer(member(*value, "color_id"), patch.color_id),
                        read.text(member(*value, "color_hex"), patch.color_hex)})
        if (!result)
            return std::unexpected(result.error());
    return patch;
}

std::expected<BridgeInput, ArgError> read_bridge_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    if (!value->is_object())
        return std::unexpected(args.invalid_type(key, *value, "struct BridgeInput"));
    Members read(args, key);
    std::optional<std::string> required[3];
    std::string_view names[3] = {"note_id", "artefact_kind", "artefact_ref"};
    for (size_t i = 0; i < 3; ++i) {
        auto const* found = member(*value, names[i]);
        if (!found)
            return std::unexpected(read.missing(names[i]));
        if (found->is_null())
            return std::unexpected(args.invalid_type(key, *found, "a string"));
        if (auto ok = read.text(found, required[i]); !ok)
            return std::unexpected(ok.error());
    }
    BridgeInput input{std::move(*required[0]), std::move(*required[1]), std::move(*required[2]), std::nullopt};
    if (auto ok = read.text(member(*value, "label"), input.label); !ok)
        return std::unexpected(ok.error());
    return input;
}

nlohmann::ordered_json note_json(Note const& note) {
    nlohmann::ordered_json out;
    out["id"] = note.id;
    out["title"] = note.title;
    out["content_md"] = note.content_md;
    out["content_text"] = or_null(note.content_text);
    out["color_id"] = or_null(note.color_id);
    out["color_hex"] = or_null(note.color_hex);
    out["created_at"] = note.created_at;
    out["updated_at"] = note.updated_at;
    out["deleted_at"] = or_null(note.deleted_at);
    out["pinned"] = note.pinned;
    return out;
}

std::expected<Note, std::string> note_from_json(nlohmann::json const& value) {
    if (!value.is_object() && !(value.is_array() && value.size() == 10))
        return std::unexpected("invalid type: " + describe_json_value(value) + ", expected struct Note");
    auto fields = members_of(value, {"id", "title", "content_md", "content_text", "color_id", "color_hex",
                                     "created_at", "updated_at", "deleted_at", "pinned"});
    char const* names[] = {"id", "title", "content_md", "content_text", "color_id",
                           "color_hex", "created_at", "updated_at", "deleted_at", "pinned"};
    for (size_t i : {0, 1, 2, 6, 7, 9})
        if (!fields[i] || fields[i]->is_null())
            return std::unexpected(fmt::format("missing field `{}`", names[i]));
    auto bad = [&](size_t i) { return fmt::format("invalid type for field `{}`", names[i]); };
    for (size_t i : {0, 1, 2})
        if (!fields[i]->is_string())
            return std::unexpected(bad(i));
    for (size_t i : {6, 7})
        if (!fields[i]->is_number_integer())
            return std::unexpected(bad(i));
    if (!fields[9]->is_boolean())
        return std::unexpected(bad(9));
    auto optional_text = [&](size_t i, std::optional<std::string>& out) {
        if (!fields[i] || fields[i]->is_null())
            return true;
        if (!fields[i]->is_string())
            return false;
        out = fields[i]->get<std::string>();
        return true;
    };
    auto optional_integer = [&](size_t i, std::optional<int64_t>& out) {
        if (!fields[i] || fields[i]->is_null())
            return true;
        if (!fields[i]->is_number_integer())
            return false;
        out = fields[i]->get<int64_t>();
        return true;
    };
    Note note;
    note.id = fields[0]->get<std::string>();
    note.title = fields[1]->get<std::string>();
    note.content_md = fields[2]->get<std::string>();
    note.created_at = fields[6]->get<int64_t>();
    note.updated_at = fields[7]->get<int64_t>();
    note.pinned = fields[9]->get<bool>();
    if (!optional_text(3, note.content_text))
        return std::unexpected(bad(3));
    if (!optional_integer(4, note.color_id))
        return std::unexpected(bad(4));
    if (!optional_text(5, note.color_hex))
        return std::unexpected(bad(5));
    if (!optional_integer(8, note.deleted_at))
        return std::unexpected(bad(8));
    return note;
}

void to_json(nlohmann::ordered_json& out, Note const& note) { out = note_json(note); }

void from_json(nlohmann::ordered_json const& in, Note& note) {
    auto read = note_from_json(nlohmann::json(in));
    if (!read)
        throw nlohmann::json::other_error::create(501, read.error(), nullptr);
    note = std::move(*read);
}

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

nlohmann::ordered_json artefact_note_link_json(ArtefactNoteLink const& link) {
    nlohmann::ordered_json out;
    out["bridge_id"] = link.bridge_id;
    out["note_id"] = link.note_id;
    out["note_title"] = link.note_title;
    out["label"] = or_null(link.label);
    out["created_at"] = link.created_at;
    return out;
}

nlohmann::ordered_json search_hit_json(NoteSearchHit const& hit) {
    auto out = note_json(hit.note);
    out["snippet"] = hit.snippet;
    out["rank"] = std::isfinite(hit.rank) ? nlohmann::ordered_json(hit.rank) : nlohmann::ordered_json(nullptr);
    return out;
}

nlohmann::ordered_json link_pair_json(NoteLinkPair const& pair) {
    nlohmann::ordered_json out;
    out["source_note_id"] = pair.source_note_id;
    out["target_note_id"] = pair.target_note_id;
    return out;
}

nlohmann::ordered_json tag_pair_json(std::pair<std::string, std::string> const& pair) {
    return nlohmann::ordered_json::array({pair.first, pair.second});
}

nlohmann::ordered_json text_json(std::string const& text) { return text; }

} // namespace varelix::notella
