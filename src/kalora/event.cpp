// Event rows, ids and the JSON form of an event.
#include "kalora/event.h"

#include "db/read_columns.h"

namespace varelix::kalora {

namespace {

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

} // namespace

std::expected<Event, AppError> event_from_row(db::Row const& row) {
    Event e;
    Uuid id{};
    std::optional<db::Blob> linkado;
    auto read = db::read_columns(row, id, e.title, e.description, e.location, e.starts_at, e.ends_at, e.all_day,
                                 e.color_id, e.recurrence_rule, e.recurrence_exceptions, e.reminder_minutes,
                                 e.metadata, linkado, e.created_at, e.updated_at, e.color_hex);
    if (!read)
        return std::unexpected(read.error());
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
    return out;
}

} // namespace varelix::kalora
