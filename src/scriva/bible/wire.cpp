// Reading and writing the bible's records.
#include "scriva/bible/wire.h"

#include "core/json_util.h"
#include "ipc/record_reader.h"

#include <fmt/format.h>

namespace varelix::scriva::bible {

namespace {

// Unwraps a member read, or ends the enclosing reader with its error.
#define READ_OR_FAIL(target, expression)                                                                               \
    do {                                                                                                               \
        auto read_ = (expression);                                                                                     \
        if (!read_)                                                                                                    \
            return std::unexpected(read_.error());                                                                     \
        target = std::move(*read_);                                                                                    \
    } while (false)

} // namespace

// Fetches the raw argument, opens it as a record and reads the members one by one. The first
// failure ends the call with its error, so a half-filled input is not returned, and the order of
// the reads decides which error is reported when several members are bad. The other record readers
// below follow the same path.
std::expected<EntityInput, ArgError> read_entity_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "EntityInput");
    if (!record)
        return std::unexpected(record.error());
    EntityInput input;
    std::string type;
    READ_OR_FAIL(type,
                 record->choice("type", {"character", "location", "object", "source", "concept", "audience"}));
    // The dereference relies on the choice above: parse_entity_type has to know each of the six
    // words listed there. A word added to the list but not to the parser would leave nothing to
    // dereference.
    input.type = *parse_entity_type(type);
    READ_OR_FAIL(input.name, record->text("name"));
    READ_OR_FAIL(input.description, record->optional_text("description"));
    // Taken as a string holding JSON; its content is not parsed at this stage.
    READ_OR_FAIL(input.properties_json, record->optional_text("properties_json"));
    READ_OR_FAIL(input.color_id, record->optional_int64("color_id"));
    READ_OR_FAIL(input.color_hex, record->optional_text("color_hex"));
    READ_OR_FAIL(input.document_id, record->optional_text("document_id"));
    return input;
}

// Reads just the members an edit may carry. The type is not among them, so a type sent by the
// caller does not reach the patch.
std::expected<EntityPatch, ArgError> read_entity_patch(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "EntityPatch");
    if (!record)
        return std::unexpected(record.error());
    EntityPatch patch;
    // A plain optional has no state for clearing, so the name can be replaced or left alone. The
    // members below are read as changes instead, because a stored entity may lack them.
    READ_OR_FAIL(patch.name, record->optional_text("name"));
    READ_OR_FAIL(patch.description, record->text_change("description"));
    READ_OR_FAIL(patch.properties_json, record->text_change("properties_json"));
    READ_OR_FAIL(patch.color_id, record->int64_change("color_id"));
    READ_OR_FAIL(patch.color_hex, record->text_change("color_hex"));
    READ_OR_FAIL(patch.document_id, record->text_change("document_id"));
    return patch;
}

std::expected<NarrativeTimeInput, ArgError> read_narrative_time_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "NarrativeTimeInput");
    if (!record)
        return std::unexpected(record.error());
    NarrativeTimeInput input;
    READ_OR_FAIL(input.document_id, record->text("document_id"));
    READ_OR_FAIL(input.label, record->text("label"));
    // Required, while narrative_order below may be missing: document_id "d1", label "Dawn" and
    // story_order 3 already make a complete input.
    READ_OR_FAIL(input.story_order, record->int64("story_order"));
    READ_OR_FAIL(input.narrative_order, record->optional_int64("narrative_order"));
    READ_OR_FAIL(input.description, record->optional_text("description"));
    return input;
}

// The document_id is not read here, so a patch cannot move a narrative time to another document.
std::expected<NarrativeTimePatch, ArgError> read_narrative_time_patch(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "NarrativeTimePatch");
    if (!record)
        return std::unexpected(record.error());
    NarrativeTimePatch patch;
    READ_OR_FAIL(patch.label, record->optional_text("label"));
    READ_OR_FAIL(patch.story_order, record->optional_int64("story_order"));
    // Read as a change because a stored narrative time may have no narrative_order; story_order,
    // which is always present, gets a plain optional above.
    READ_OR_FAIL(patch.narrative_order, record->int64_change("narrative_order"));
    READ_OR_FAIL(patch.description, record->text_change("description"));
    return patch;
}

// The kind and the origin arrive as words and wait in local strings until all members have been
// read; only then are they turned into enums. Which members suit which fact_kind is not checked
// here.
std::expected<EntityFactInput, ArgError> read_fact_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "EntityFactInput");
    if (!record)
        return std::unexpected(record.error());
    EntityFactInput input;
    std::string kind;
    std::string origin;
    READ_OR_FAIL(input.entity_id, record->text("entity_id"));
    READ_OR_FAIL(kind, record->choice("fact_kind", {"attribute", "presence", "possession", "order"}));
    READ_OR_FAIL(input.attribute_key, record->optional_text("attribute_key"));
    READ_OR_FAIL(input.value_text, record->optional_text("value_text"));
    READ_OR_FAIL(input.value_ref_id, record->optional_text("value_ref_id"));
    READ_OR_FAIL(input.narrative_time_id, record->optional_text("narrative_time_id"));
    READ_OR_FAIL(input.is_transition, record->boolean_or("is_transition", false));
    READ_OR_FAIL(input.source_mention_id, record->optional_text("source_mention_id"));
    // The fallback "manual" is itself one of the listed words, so an input without an origin still
    // parses below.
    READ_OR_FAIL(origin, record->choice_or("origin", "manual", {"manual", "text", "mindra"}));
    // Both dereferences depend on the word lists given to the reads above; keep those lists in
    // step with the two parsers.
    input.fact_kind = *parse_fact_kind(kind);
    input.origin = *parse_fact_origin(origin);
    return input;
}

// The entity, the kind and the origin of a fact are not read, so an edit cannot carry a new value
// for them.
std::expected<EntityFactPatch, ArgError> read_fact_patch(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "EntityFactPatch");
    if (!record)
        return std::unexpected(record.error());
    EntityFactPatch patch;
    READ_OR_FAIL(patch.attribute_key, record->text_change("attribute_key"));
    READ_OR_FAIL(patch.value_text, record->text_change("value_text"));
    READ_OR_FAIL(patch.value_ref_id, record->text_change("value_ref_id"));
    READ_OR_FAIL(patch.narrative_time_id, record->text_change("narrative_time_id"));
    // An optional boolean keeps "not sent" apart from false: false is a real edit, whereas an
    // absent member must not reset the flag. That is why the default used by read_fact_input would
    // be wrong here.
    READ_OR_FAIL(patch.is_transition, record->optional_boolean("is_transition"));
    READ_OR_FAIL(patch.source_mention_id, record->text_change("source_mention_id"));
    return patch;
}

// Reads the mentions in the order sent, all or nothing: the first bad element returns its error
// and those gathered so far are dropped. An empty array gives an empty vector, not an error.
std::expected<std::vector<MentionInput>, ArgError> read_mention_inputs(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    // This must come before the size and the loop, because nlohmann lets both run on other values
    // too: the members of an object would be walked as if they were mentions.
    if (!value->is_array())
        return std::unexpected(args.invalid_type(key, *value, "a sequence"));
    std::vector<MentionInput> mentions;
    mentions.reserve(value->size());
    for (auto const& element : *value) {
        // A copy, since the array form is replaced below while the argument itself stays const.
        nlohmann::json object = element;
        if (element.is_array()) {
            // Members are known by place alone in this form, so the length must be exact: ["e1",
            // 4, 9] is refused, and a missing snippet has to be sent as null. The check also keeps
            // the indexes 0 to 3 within bounds.
            if (element.size() != 4)
                return std::unexpected(args.invalid(
                    key, fmt::format("invalid length {}, expected struct MentionInput with 4 elements", element.size())));
            // Turns ["e1", 4, 9, "Anna"] into an object with entity_id "e1", position_from 4,
            // position_to 9 and text_snippet "Anna", so both forms share the reads below. Each
            // inner pair starts with a string, which makes nlohmann build an object and not an
            // array of arrays.
            object = {{"entity_id", element[0]},
                      {"position_from", element[1]},
                      {"position_to", element[2]},
                      {"text_snippet", element[3]}};
        }
        // An element that is neither an array nor an object arrives here unchanged, and the record
        // reader is left to judge it.
        auto record = RecordReader::open(args, key, object, "MentionInput");
        if (!record)
            return std::unexpected(record.error());
        MentionInput mention;
        READ_OR_FAIL(mention.entity_id, record->text("entity_id"));
        READ_OR_FAIL(mention.position_from, record->int64("position_from"));
        READ_OR_FAIL(mention.position_to, record->int64("position_to"));
        READ_OR_FAIL(mention.text_snippet, record->optional_text("text_snippet"));
        mentions.push_back(std::move(mention));
    }
    return mentions;
}

#undef READ_OR_FAIL

// An ordered_json keeps keys as they were inserted, where plain nlohmann::json would sort them.
// The order of these assignments is therefore the order on the wire, here and in the writers
// below.
nlohmann::ordered_json entity_json(Entity const& e) {
    nlohmann::ordered_json out;
    out["id"] = e.id;
    out["document_id"] = or_null(e.document_id);
    // Sent as a word: the bare enum would go out as a number by default, and would change meaning
    // if the enum were reordered.
    out["type"] = entity_type_text(e.type);
    out["name"] = e.name;
    out["description"] = or_null(e.description);
    out["properties_json"] = or_null(e.properties_json);
    out["color_id"] = or_null(e.color_id);
    out["color_hex"] = or_null(e.color_hex);
    out["created_at"] = e.created_at;
    out["updated_at"] = e.updated_at;
    out["deleted_at"] = or_null(e.deleted_at);
    return out;
}

nlohmann::ordered_json narrative_time_json(NarrativeTime const& t) {
    nlohmann::ordered_json out;
    out["id"] = t.id;
    out["document_id"] = t.document_id;
    out["label"] = t.label;
    out["story_order"] = t.story_order;
    out["narrative_order"] = or_null(t.narrative_order);
    out["description"] = or_null(t.description);
    out["created_at"] = t.created_at;
    out["updated_at"] = t.updated_at;
    out["deleted_at"] = or_null(t.deleted_at);
    return out;
}

// Also used for both halves of a contradiction, so a key added here shows up in those replies too.
nlohmann::ordered_json fact_json(EntityFact const& f) {
    nlohmann::ordered_json out;
    out["id"] = f.id;
    out["entity_id"] = f.entity_id;
    out["fact_kind"] = fact_kind_text(f.fact_kind);
    out["attribute_key"] = or_null(f.attribute_key);
    out["value_text"] = or_null(f.value_text);
    out["value_ref_id"] = or_null(f.value_ref_id);
    out["narrative_time_id"] = or_null(f.narrative_time_id);
    out["is_transition"] = f.is_transition;
    out["source_mention_id"] = or_null(f.source_mention_id);
    out["origin"] = fact_origin_text(f.origin);
    out["created_at"] = f.created_at;
    out["updated_at"] = f.updated_at;
    out["deleted_at"] = or_null(f.deleted_at);
    return out;
}

// The base of the two wider mention forms below; a change to these keys reaches all three.
nlohmann::ordered_json mention_json(Mention const& m) {
    nlohmann::ordered_json out;
    out["id"] = m.id;
    out["document_id"] = m.document_id;
    out["entity_id"] = m.entity_id;
    out["position_from"] = m.position_from;
    out["position_to"] = m.position_to;
    out["text_snippet"] = or_null(m.text_snippet);
    out["created_at"] = m.created_at;
    return out;
}

nlohmann::ordered_json mention_with_document_json(MentionWithDocument const& row) {
    auto out = mention_json(row.mention);
    // Added after the shared keys and in the same flat object, not as a nested record.
    out["document_title"] = row.document_title;
    return out;
}

nlohmann::ordered_json mention_with_entity_json(MentionWithEntity const& row) {
    auto out = mention_json(row.mention);
    out["entity_name"] = row.entity_name;
    // Copied from the row as it stands, without the entity_type_text step that entity_json needs.
    out["entity_type"] = row.entity_type;
    out["entity_color_id"] = or_null(row.entity_color_id);
    return out;
}

// Embeds both facts whole. The keys ending in _a go with fact_a and those ending in _b with
// fact_b, so the two sides must not be swapped in one place only.
nlohmann::ordered_json contradiction_json(Contradiction const& c) {
    nlohmann::ordered_json out;
    out["kind"] = fact_kind_text(c.kind);
    out["fact_a"] = fact_json(c.fact_a);
    out["fact_b"] = fact_json(c.fact_b);
    out["narrative_label_a"] = or_null(c.narrative_label_a);
    out["narrative_label_b"] = or_null(c.narrative_label_b);
    out["mention_id_a"] = or_null(c.mention_id_a);
    out["mention_id_b"] = or_null(c.mention_id_b);
    out["message_key"] = c.message_key;
    return out;
}

} // namespace varelix::scriva::bible
