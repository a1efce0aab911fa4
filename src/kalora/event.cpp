// Event rows, ids and the JSON form of an event.
#include "kalora/event.h"

namespace varelix::kalora {

namespace {

template <typename T>
std::optional<AppError> read_into(db::Row const& row, size_t index, T& out) {
    auto value = row.get<T>(index);
    if (!value)
        return value.error();
    out = std::move(*value);
    return std::nullopt;
}

// A hyphenated, braced or URN UUID reduced to its 32 digits; nothing when the shape is off.
std::optional<std::string> uuid_digits(std::string_view text) {
    constexpr std::string_view urn = "urn:uuid:";
    if (text.size() == urn.size() + 36) {
        std::string head(text.substr(0, urn.size()));
        for (auto& c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head != urn)
            return std::nullopt;
        text.remove_prefix(urn.size());
    } else if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() == 32)
        return std::string(text);
    if (text.size() != 36)
        return std::nullopt;
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash_place != (text[i] == '-'))
            return std::nullopt;
        if (!dash_place)
            digits += text[i];
    }
    return digits;
}

template <typename T>
nlohmann::ordered_json or_null(std::optional<T> const& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

template <typename T>
void optional_from(nlohmann::ordered_json const& in, char const* key, std::optional<T>& out) {
    auto const& value = in.at(key);
    out = value.is_null() ? std::nullopt : std::optional<T>(value.get<T>());
}

} // namespace

std::expected<Event, AppError> event_from_row(db::Row const& row) {
    Event e;
    Uuid id{};
    std::optional<db::Blob> linkado;
    for (auto failure : {read_into(row, 0, id), read_into(row, 1, e.title), read_into(row, 2, e.description),
                         read_into(row, 3, e.location), read_into(row, 4, e.starts_at), read_into(row, 5, e.ends_at),
                         read_into(row, 6, e.all_day), read_into(row, 7, e.color_id),
                         read_into(row, 8, e.recurrence_rule), read_into(row, 9, e.recurrence_exceptions),
                         read_into(row, 10, e.reminder_minutes), read_into(row, 11, e.metadata),
                         read_into(row, 12, linkado), read_into(row, 13, e.created_at),
                         read_into(row, 14, e.updated_at), read_into(row, 15, e.color_hex)})
        if (failure)
            return std::unexpected(*failure);
    e.id = to_hex(id);
    if (linkado)
        e.linkado_action_id = to_hex(*linkado);
    return e;
}

std::expected<Uuid, CommandError> parse_event_id(std::string_view text) {
    if (auto digits = uuid_digits(text))
        if (auto id = uuid_from_hex(*digits))
            return *id;
    return std::unexpected(CommandError::not_found(std::string(text)));
}

nlohmann::ordered_json event_json(Event const& e) {
    nlohmann::ordered_json out;
    to_json(out, e);
    return out;
}

void to_json(nlohmann::ordered_json& out, Event const& e) {
    out = nlohmann::ordered_json::object();
    out["id"] = e.id;
    out["title"] = e.title;
    out["description"] = or_null(e.description);
    out["location"] = or_null(e.location);
    out["starts_at"] = e.starts_at;
    out["ends_at"] = e.ends_at;
    out["all_day"] = e.all_day;
    out["color_id"] = or_null(e.color_id);
    out["color_hex"] = or_null(e.color_hex);
    out["recurrence_rule"] = or_null(e.recurrence_rule);
    out["recurrence_exceptions"] = or_null(e.recurrence_exceptions);
    out["reminder_minutes"] = or_null(e.reminder_minutes);
    out["metadata"] = or_null(e.metadata);
    out["linkado_action_id"] = or_null(e.linkado_action_id);
    out["created_at"] = e.created_at;
    out["updated_at"] = e.updated_at;
}

void from_json(nlohmann::ordered_json const& in, Event& e) {
    e.id = in.at("id").get<std::string>();
    e.title = in.at("title").get<std::string>();
    optional_from(in, "description", e.description);
    optional_from(in, "location", e.location);
    e.starts_at = in.at("starts_at").get<int64_t>();
    e.ends_at = in.at("ends_at").get<int64_t>();
    e.all_day = in.at("all_day").get<bool>();
    optional_from(in, "color_id", e.color_id);
    optional_from(in, "color_hex", e.color_hex);
    optional_from(in, "recurrence_rule", e.recurrence_rule);
    optional_from(in, "recurrence_exceptions", e.recurrence_exceptions);
    optional_from(in, "reminder_minutes", e.reminder_minutes);
    optional_from(in, "metadata", e.metadata);
    optional_from(in, "linkado_action_id", e.linkado_action_id);
    e.created_at = in.at("created_at").get<int64_t>();
    e.updated_at = in.at("updated_at").get<int64_t>();
}

} // namespace varelix::kalora
