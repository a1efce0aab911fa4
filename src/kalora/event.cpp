// Event rows and ids.
#include "kalora/event.h"

#include "db/read_columns.h"

namespace varelix::kalora {

namespace {

// A hyphenated, braced or URN UUID reduced to its 32 digits; nothing when the shape is off.
std::optional<std::string> uuid_digits(std::string_view text) {
    constexpr std::string_view urn = "urn:uuid:";
    // 9 prefix characters plus 36 make 45, so only the hyphenated form may follow the prefix. The
    // comparison uses a lower-cased copy, so "URN:UUID:" is accepted too.
    if (text.size() == urn.size() + 36) {
        std::string head(text.substr(0, urn.size()));
        for (auto& c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head != urn)
            return std::nullopt;
        text.remove_prefix(urn.size());
    } else if (text.size() == 38) {
        // 38 is the hyphenated 36 plus a pair of braces; braces around the plain 32 digits are not
        // accepted.
        if (text.front() != '{' || text.back() != '}')
            return std::nullopt;
        text = text.substr(1, 36);
    }
    // Only the length is checked here. Whether the characters are hex is left to uuid_from_hex in
    // parse_event_id.
    if (text.size() == 32)
        return std::string(text);
    if (text.size() != 36)
        return std::nullopt;
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        // Hyphens must stand at these four places and nowhere else, which leaves 36 - 4 = 32
        // digits.
        bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash_place != (text[i] == '-'))
            return std::nullopt;
        if (!dash_place)
            digits += text[i];
    }
    return digits;
}

} // namespace

std::expected<Event, AppError> event_from_row(db::Row const& row) {
    Event e;
    Uuid id{};
    std::optional<db::Blob> linkado;
    // The targets follow event_columns, not the order of the Event fields: color_hex is read last
    // although the struct declares it beside color_id.
    auto read = db::read_columns(row, id, e.title, e.description, e.location, e.starts_at, e.ends_at, e.all_day,
                                 e.color_id, e.recurrence_rule, e.recurrence_exceptions, e.reminder_minutes, e.metadata,
                                 linkado, e.created_at, e.updated_at, e.color_hex);
    if (!read)
        return std::unexpected(read.error());
    e.id = to_hex(id);
    if (linkado)
        e.linkado_action_id = to_hex(*linkado);
    return e;
}

std::expected<Uuid, CommandError> parse_event_id(std::string_view text) {
    // A wrong shape and digits that are not hex end in the same NotFound, so callers see a
    // malformed id as a missing event.
    if (auto digits = uuid_digits(text))
        if (auto id = uuid_from_hex(*digits))
            return *id;
    return std::unexpected(CommandError::not_found(std::string(text)));
}

} // namespace varelix::kalora
