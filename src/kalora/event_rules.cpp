// Input rules: checked in the documented order, the first failure answered. Besides the
// documented rules, times, reminders and exclusions are kept inside the stored range so
// that no later sum overflows and no row can make the listing or the export fail.
#include "kalora/event_rules.h"

#include "core/unicode_text.h"
#include "kalora/utc_time.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace varelix::kalora {

namespace {

CommandError invalid(std::string text) { return CommandError::invalid_input(std::move(text)); }

bool is_color_hex(std::string_view text) {
    // The length test comes first, so text[0] is never read from an empty text. The cast below is
    // needed because std::isxdigit is undefined for negative char values.
    if (text.size() != 7 || text[0] != '#')
        return false;
    for (char c : text.substr(1))
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::optional<int64_t> as_int64(nlohmann::json const& value) {
    // Unsigned is tested first because is_number_integer is also true for unsigned values, and
    // reading 9223372036854775808 as int64_t would wrap to a negative number. Fractions such as
    // 1.5, and even 1.0, are not integers to the library and give nothing.
    if (value.is_number_unsigned()) {
        auto n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(INT64_MAX))
            return std::nullopt;
        return static_cast<int64_t>(n);
    }
    if (value.is_number_integer())
        return value.get<int64_t>();
    return std::nullopt;
}

// Stricter than parse_recurrence_exceptions: a present but blank text fails here as invalid JSON,
// while the reader takes it as no exclusions. An empty array passes.
std::expected<void, CommandError> check_exceptions_on_write(std::string const& text) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text);
    } catch (nlohmann::json::parse_error const& error) {
        return std::unexpected(invalid(std::string("recurrence_exceptions not valid JSON: ") + error.what()));
    }
    if (!parsed.is_array())
        return std::unexpected(invalid("recurrence_exceptions must be a JSON array"));
    for (auto const& item : parsed) {
        auto start = as_int64(item);
        if (!start || *start < min_event_time_ms || *start > max_event_time_ms)
            return std::unexpected(
                invalid(fmt::format("recurrence_exceptions entries must be integers between {} and {}",
                                    min_event_time_ms, max_event_time_ms)));
    }
    return {};
}

} // namespace

std::string stored_title(std::string_view title) { return trim_white_space(title); }

std::expected<void, CommandError> check_event_time(std::string_view field, int64_t epoch_ms) {
    // Both bounds are themselves accepted.
    if (epoch_ms < min_event_time_ms || epoch_ms > max_event_time_ms)
        return std::unexpected(
            invalid(fmt::format("{} must be between {} and {}", field, min_event_time_ms, max_event_time_ms)));
    return {};
}

std::expected<void, CommandError> validate_event_input(EventInput const& input) {
    // The title is judged as it will be stored: one made only of white space counts as empty, and
    // spaces at the ends do not use up the limit. The limit is in bytes, so 501 two-byte letters
    // (1002 bytes) are refused.
    auto title = stored_title(input.title);
    if (title.empty())
        return std::unexpected(invalid("title must not be empty"));
    if (title.size() > max_title_bytes)
        return std::unexpected(invalid("title too long (max 1000)"));
    // Equal times pass, giving an event of no length. This comes before the range checks, so a
    // pair that is both reversed and out of range is answered with the order error.
    if (input.ends_at < input.starts_at)
        return std::unexpected(invalid("ends_at must be >= starts_at"));
    if (auto ok = check_event_time("starts_at", input.starts_at); !ok)
        return ok;
    if (auto ok = check_event_time("ends_at", input.ends_at); !ok)
        return ok;
    // An absent colour passes; 0 and 9 are refused. The message spells the range out, so it has to
    // change together with the constants.
    if (input.color_id && (*input.color_id < min_color_id || *input.color_id > max_color_id))
        return std::unexpected(invalid(fmt::format("color_id must be in 1..=8 (got {})", *input.color_id)));
    if (input.color_hex && !is_color_hex(*input.color_hex))
        return std::unexpected(invalid("color_hex must match ^#[0-9a-fA-F]{6}$ (got " + *input.color_hex + ")"));
    if (input.reminder_minutes && *input.reminder_minutes < 0)
        return std::unexpected(invalid("reminder_minutes must be >= 0"));
    if (input.reminder_minutes && *input.reminder_minutes > max_reminder_minutes)
        return std::unexpected(invalid(fmt::format("reminder_minutes must be <= {}", max_reminder_minutes)));
    // Parsed only to prove that it is JSON: any JSON value passes, a bare number included, and the
    // text itself is stored as received.
    if (input.metadata) {
        try {
            auto parsed = nlohmann::json::parse(*input.metadata);
            (void)parsed;
        } catch (nlohmann::json::parse_error const& error) {
            return std::unexpected(invalid(std::string("metadata not valid JSON: ") + error.what()));
        }
    }
    if (input.recurrence_exceptions)
        return check_exceptions_on_write(*input.recurrence_exceptions);
    return {};
}

// Reads leniently: entries need only fit in 64 bits and are not held to the event time range that
// writes enforce. One bad entry fails the whole list instead of being skipped, and duplicates are
// kept.
std::expected<std::vector<int64_t>, CommandError> parse_recurrence_exceptions(std::optional<std::string> const& text) {
    if (!text)
        return std::vector<int64_t>{};
    auto trimmed = trim_white_space(*text);
    if (trimmed.empty())
        return std::vector<int64_t>{};
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(trimmed);
    } catch (nlohmann::json::parse_error const& error) {
        return std::unexpected(invalid(std::string("recurrence_exceptions JSON: ") + error.what()));
    }
    if (!parsed.is_array())
        return std::unexpected(invalid("recurrence_exceptions must be JSON array"));
    std::vector<int64_t> starts;
    starts.reserve(parsed.size());
    for (auto const& item : parsed) {
        auto start = as_int64(item);
        if (!start)
            return std::unexpected(invalid("recurrence_exceptions entries must be i64"));
        starts.push_back(*start);
    }
    return starts;
}

// An empty list gives "[]", which parse_recurrence_exceptions reads back as no exclusions.
std::string exceptions_json(std::vector<int64_t> const& starts) {
    return "[" + fmt::format("{}", fmt::join(starts, ",")) + "]";
}

} // namespace varelix::kalora
