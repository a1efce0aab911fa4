// Row readers and the text forms of the enumerations.
#include "scriva/bible/records.h"

#include "db/read_columns.h"

#include <array>
#include <fmt/format.h>

namespace varelix::scriva::bible {

namespace {

// Turns database rows into records, and enumerations into their stored text and back. Each text
// array is indexed by the enumerator's value, so one table serves both directions. The row readers
// fill a record by column position, take enumerated columns as text first and then parse them, and
// give an error for a text the table does not have. The two joined readers build on
// map_mention_row and pick up their extra columns after it.
constexpr std::array<std::string_view, 6> entity_type_texts = {"character", "location", "object",
                                                               "source",    "concept",  "audience"};
// The order must be that of FactKind. The size is written out, so adding an enumerator means
// raising it too; a size raised without a new text would leave an empty entry.
constexpr std::array<std::string_view, 4> fact_kind_texts = {"attribute", "presence", "possession", "order"};
constexpr std::array<std::string_view, 3> fact_origin_texts = {"manual", "text", "mindra"};

// The index of the match becomes the enumerator: "object" sits at index 2 of entity_type_texts and
// gives EntityType::Object. No match gives nullopt, and the caller decides whether that is an
// error.
template <typename E, size_t N>
std::optional<E> parse_among(std::array<std::string_view, N> const& texts, std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (texts[i] == text)
            return static_cast<E>(i);
    return std::nullopt;
}

AppError conversion_error(size_t index, std::string const& what) {
    return AppError::db(fmt::format("Conversion error from type Text at index: {}, {}", index, what));
}

// The index serves only the error message, where it tells which column of the SELECT held the bad
// text; it does not choose what is read.
template <typename E, size_t N>
std::expected<E, AppError> read_enum(std::array<std::string_view, N> const& texts, std::string const& stored,
                                     size_t index, std::string_view label) {
    auto parsed = parse_among<E>(texts, stored);
    if (!parsed)
        return std::unexpected(conversion_error(index, fmt::format("unknown {} '{}'", label, stored)));
    return *parsed;
}

} // namespace

// The targets are listed in the order of mention_columns. Swapping two of the same type, such as
// position_from and position_to, would compile and silently exchange their values.
std::expected<Mention, AppError> map_mention_row(db::Row const& row) {
    Mention m;
    auto read = db::read_columns(row, m.id, m.document_id, m.entity_id, m.position_from, m.position_to,
                                 m.text_snippet, m.created_at);
    if (!read)
        return std::unexpected(read.error());
    return m;
}

std::optional<EntityType> parse_entity_type(std::string_view text) {
    return parse_among<EntityType>(entity_type_texts, text);
}
std::optional<FactKind> parse_fact_kind(std::string_view text) { return parse_among<FactKind>(fact_kind_texts, text); }
std::optional<FactOrigin> parse_fact_origin(std::string_view text) {
    return parse_among<FactOrigin>(fact_origin_texts, text);
}
// The value is used as an index without a range check, so it must be a declared enumerator.
// parse_entity_type yields no others.
std::string_view entity_type_text(EntityType type) { return entity_type_texts[static_cast<size_t>(type)]; }
std::string_view fact_kind_text(FactKind kind) { return fact_kind_texts[static_cast<size_t>(kind)]; }
std::string_view fact_origin_text(FactOrigin origin) { return fact_origin_texts[static_cast<size_t>(origin)]; }

std::expected<Entity, AppError> map_entity_row(db::Row const& row) {
    Entity e;
    // The column holds text, so it is read into a string and converted after the whole row was
    // read.
    std::string type;
    auto read = db::read_columns(row, e.id, e.document_id, type, e.name, e.description, e.properties_json,
                                 e.color_id, e.created_at, e.updated_at, e.deleted_at, e.color_hex);
    if (!read)
        return std::unexpected(read.error());
    // 2 is the place of type in entity_columns, counted from 0; it has to follow if the columns
    // are reordered.
    auto parsed = read_enum<EntityType>(entity_type_texts, type, 2, "entity type");
    if (!parsed)
        return std::unexpected(parsed.error());
    e.type = *parsed;
    return e;
}

std::expected<NarrativeTime, AppError> map_narrative_time_row(db::Row const& row) {
    NarrativeTime t;
    auto read = db::read_columns(row, t.id, t.document_id, t.label, t.story_order, t.narrative_order, t.description,
                                 t.created_at, t.updated_at, t.deleted_at);
    if (!read)
        return std::unexpected(read.error());
    return t;
}

std::expected<EntityFact, AppError> map_fact_row(db::Row const& row) {
    EntityFact f;
    std::string kind;
    std::string origin;
    // Stored as an integer; zero is false and any other value is true.
    int64_t is_transition = 0;
    auto read = db::read_columns(row, f.id, f.entity_id, kind, f.attribute_key, f.value_text, f.value_ref_id,
                                 f.narrative_time_id, is_transition, f.source_mention_id, origin, f.created_at,
                                 f.updated_at, f.deleted_at);
    if (!read)
        return std::unexpected(read.error());
    auto parsed_kind = read_enum<FactKind>(fact_kind_texts, kind, 2, "fact_kind");
    if (!parsed_kind)
        return std::unexpected(parsed_kind.error());
    // 9 is the place of origin in fact_columns, as 2 is that of fact_kind above.
    auto parsed_origin = read_enum<FactOrigin>(fact_origin_texts, origin, 9, "origin");
    if (!parsed_origin)
        return std::unexpected(parsed_origin.error());
    f.fact_kind = *parsed_kind;
    f.origin = *parsed_origin;
    f.is_transition = is_transition != 0;
    return f;
}

std::expected<MentionWithDocument, AppError> map_mention_with_document_row(db::Row const& row) {
    // Reads indexes 0 to 6, which is why the title comes from index 7.
    auto mention = map_mention_row(row);
    if (!mention)
        return std::unexpected(mention.error());
    auto title = row.get<std::string>(7);
    if (!title)
        return std::unexpected(title.error());
    // The title is fetched by a direct get and not through read_columns, so the check of stored
    // text is called here by hand, before the title is moved away.
    if (auto ok = db::check_stored_text(row, 7, *title); !ok)
        return std::unexpected(ok.error());
    return MentionWithDocument{std::move(*mention), std::move(*title)};
}

std::expected<MentionWithEntity, AppError> map_mention_with_entity_row(db::Row const& row) {
    auto mention = map_mention_row(row);
    if (!mention)
        return std::unexpected(mention.error());
    MentionWithEntity out{std::move(*mention), {}, {}, {}};
    auto name = row.get<std::string>(7);
    // Kept as text and never parsed, so a type missing from entity_type_texts does not fail the
    // list, whereas map_entity_row would reject it.
    auto type = row.get<std::string>(8);
    // A null color is a good result holding an empty optional; only a failed read makes the outer
    // value an error.
    auto color = row.get<std::optional<int64_t>>(9);
    if (!name)
        return std::unexpected(name.error());
    if (!type)
        return std::unexpected(type.error());
    if (!color)
        return std::unexpected(color.error());
    if (auto ok = db::check_stored_text(row, 7, *name); !ok)
        return std::unexpected(ok.error());
    out.entity_name = std::move(*name);
    out.entity_type = std::move(*type);
    out.entity_color_id = *color;
    return out;
}

} // namespace varelix::scriva::bible
