// Import of VEVENTs, one at a time, inside one transaction where each event has a savepoint
// of its own: a bad event is rolled back alone and does not stop the others, while the file
// costs one commit instead of one per event, and its events' full-text rows one statement.
// A second import of the same file finds every event again by its derived id and stores
// nothing.
#include "kalora/ical_import.h"

#include "core/fs_util.h"
#include "core/own_folders.h"
#include "core/unicode_text.h"
#include "db/deferred_full_text.h"
#include "kalora/event_rules.h"
#include "kalora/events.h"
#include "kalora/ical_reader.h"
#include "kalora/ical_time.h"
#include "kalora/kalora_error.h"

#include <blake3.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include <sys/stat.h>

namespace varelix::kalora {

namespace {

constexpr int64_t ms_per_day = 86'400'000;

constexpr db::FullTextTables EVENT_FULL_TEXT{"kalora_events", "kalora_events_fts", "kalora_events_fts_deferred",
                                             "title, description, location"};

// Also true for empty text, so callers check the length first. The cast matters because isxdigit
// is undefined for negative char values.
bool all_hex(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// An optional sign, then digits, within 64 bits.
std::optional<int64_t> read_int64(std::string_view text) {
    // from_chars accepts a minus but not a plus, so the plus is taken off here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text == "-")
        return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12x" stops at the x and gives nothing, as does a value
    // beyond 64 bits.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Where the first byte of an invalid UTF-8 sequence lies, or nothing for valid text.
std::optional<size_t> first_invalid_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the sequence length: 0xC3 announces two bytes, 0xE2 three, 0xF0
        // four. Zero marks a byte that cannot start a sequence, such as a stray continuation byte.
        // Whether the bytes after the lead are right is left to is_valid_utf8.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return i;
        if (!is_valid_utf8(text.substr(i, length)))
            return i;
        i += length;
    }
    return std::nullopt;
}

// An absent property gives nothing, while one that is present but empty gives an empty string.
// Only absence makes read_vevent refuse a SUMMARY.
std::optional<std::string> text_value(IcalComponent const& event, std::string_view name) {
    auto const* property = event.property(name);
    if (!property)
        return std::nullopt;
    return unescape_ical_text(property->value);
}

// The value as the reader left it, without unescaping, for UID, RRULE and the colour, which are
// not shown as text.
std::optional<std::string> raw_value(IcalComponent const& event, std::string_view name) {
    auto const* property = event.property(name);
    return property ? std::optional<std::string>(property->value) : std::nullopt;
}

std::optional<IcalDateTime> date_time_of(IcalProperty const* property) {
    if (!property)
        return std::nullopt;
    bool is_date = property->parameter("VALUE") == std::optional<std::string_view>("DATE");
    return read_ical_datetime(property->value, is_date, property->parameter("TZID"));
}

// Gathers the starts of every EXDATE property, each of which may hold a comma-separated list under
// its own TZID. A piece that is empty or cannot be parsed is skipped and does not fail the event.
std::optional<std::string> exclusions_of(IcalComponent const& event) {
    std::vector<int64_t> starts;
    for (auto const& property : event.properties) {
        if (property.name != "EXDATE")
            continue;
        auto tzid = property.parameter("TZID");
        std::string_view rest = property.value;
        while (true) {
            auto comma = rest.find(',');
            auto piece = trim_white_space(rest.substr(0, comma));
            if (!piece.empty())
                if (auto start = parse_ical_datetime(piece, tzid))
                    starts.push_back(*start);
            // No further comma means the piece just handled was the last one: substr with npos had
            // already taken all that remained.
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (starts.empty())
        return std::nullopt;
    // unique only removes neighbours that are equal, so the list must be sorted first. Starts 300,
    // 100, 300 become 100, 300.
    std::ranges::sort(starts);
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return exceptions_json(starts);
}

// The first VALARM whose trigger can be read decides the reminder. An alarm without a trigger, or
// with a form parse_valarm_trigger does not take, is passed over for the next one.
std::optional<int64_t> reminder_of(IcalComponent const& event) {
    for (auto const& alarm : event.components) {
        std::string name = alarm.name;
        std::ranges::transform(name, name.begin(), [](char c) { return std::toupper(static_cast<unsigned char>(c)); });
        if (name != "VALARM")
            continue;
        if (auto const* trigger = alarm.property("TRIGGER"))
            if (auto minutes = parse_valarm_trigger(trigger->value))
                return minutes;
    }
    return std::nullopt;
}

std::optional<int64_t> color_of(IcalComponent const& event) {
    auto value = raw_value(event, "X-VARELIX-COLOR-ID");
    if (!value)
        return std::nullopt;
    // A colour that is not a number or lies outside the permitted range is dropped, and the event
    // is imported without one.
    auto number = read_int64(trim_white_space(*value));
    if (!number || *number < min_color_id || *number > max_color_id)
        return std::nullopt;
    return number;
}

// Steps 1 to 6: the content of the VEVENT, or the error that ends it.
struct ReadEvent {
    Uuid id{};
    EventInput input;
};

// Builds the id and input without touching the database. A missing SUMMARY, UID or DTSTART, or a
// start or end that cannot be resolved, ends the event; the reminder, colour and exclusions are
// simply left out when unreadable.
std::expected<ReadEvent, CommandError> read_vevent(IcalComponent const& event) {
    auto summary = text_value(event, "SUMMARY");
    if (!summary)
        return std::unexpected(CommandError::invalid_input("VEVENT missing SUMMARY"));
    auto uid = raw_value(event, "UID");
    if (!uid)
        return std::unexpected(CommandError::invalid_input("VEVENT missing UID"));
    ReadEvent out;
    // Dereferenced without a check because each path through derive_event_id yields 32 hex digits.
    // A change to that function must keep this true.
    out.id = *uuid_from_hex(derive_event_id(*uid));
    auto& input = out.input;
    input.title = *summary;

    auto start = date_time_of(event.property("DTSTART"));
    if (!start)
        return std::unexpected(CommandError::invalid_input("VEVENT missing DTSTART"));
    auto starts_at = resolve_tzid_datetime(*start);
    if (!starts_at)
        return std::unexpected(starts_at.error());
    input.starts_at = *starts_at;
    input.all_day = start->is_date;

    if (auto end = date_time_of(event.property("DTEND"))) {
        auto ends_at = resolve_tzid_datetime(*end);
        if (!ends_at)
            return std::unexpected(ends_at.error());
        // An end before the start is pulled up to the start, so an event from 10:00 to 09:00 is
        // stored as 10:00 to 10:00.
        input.ends_at = std::max(*ends_at, input.starts_at);
    } else {
        // Without a DTEND, a date-only event lasts one day of 86,400,000 ms and a timed one has no
        // length. The addition saturates, so an extreme start cannot overflow.
        input.ends_at = start->is_date ? saturating_add(input.starts_at, ms_per_day) : input.starts_at;
    }

    if (auto rule = raw_value(event, "RRULE"))
        input.recurrence_rule = trim_white_space(*rule);
    input.recurrence_exceptions = exclusions_of(event);
    input.reminder_minutes = reminder_of(event);
    input.color_id = color_of(event);
    input.description = text_value(event, "DESCRIPTION");
    input.location = text_value(event, "LOCATION");
    return out;
}

// One event's writes, kept or undone as a whole inside the import's transaction.
class EventSavepoint {
public:
    static std::expected<EventSavepoint, AppError> open(db::Connection& connection) {
        // Prepared once per connection, like the release: one pair per event of the file.
        if (auto begun = connection.execute("SAVEPOINT ical_import_event"); !begun)
            return std::unexpected(begun.error());
        return EventSavepoint(connection);
    }
    // Clears the source so that only one object owns the savepoint. open() moves its result into
    // the returned expected, and without the exchange the emptied temporary would roll the
    // savepoint back at once.
    EventSavepoint(EventSavepoint&& other) noexcept : m_connection(std::exchange(other.m_connection, nullptr)) {}
    EventSavepoint& operator=(EventSavepoint&&) = delete;
    // Runs the undo on every path that did not reach a successful release(). ROLLBACK TO undoes
    // the writes but leaves the savepoint open, so the RELEASE is needed to take it off the stack
    // before the next event opens one of the same name.
    ~EventSavepoint() {
        if (m_connection)
            (void)m_connection->execute_batch("ROLLBACK TO ical_import_event; RELEASE ical_import_event");
    }
    // Keeps the event's writes as part of the surrounding transaction; they become durable only
    // with its commit. The pointer is cleared only after success, so a failed release still ends
    // in the destructor's rollback. Must not be called twice, since the second call would go
    // through a null pointer.
    std::expected<void, AppError> release() {
        auto released = m_connection->execute("RELEASE ical_import_event");
        if (!released)
            return std::unexpected(released.error());
        m_connection = nullptr;
        return {};
    }

private:
    explicit EventSavepoint(db::Connection& connection) : m_connection(&connection) {}
    db::Connection* m_connection;
};

// Has no return value: each VEVENT ends as exactly one conflict, one error entry or one added to
// count_imported, and the caller goes on to the next. The summary is read ahead of read_vevent so
// that an error entry can still show the title of an event that was refused.
void import_vevent(db::TenantScopedConn& conn, IcalComponent const& event, IcalImportReport& report) {
    auto summary = text_value(event, "SUMMARY");
    auto read = read_vevent(event);
    if (!read) {
        // No derived id is available at this point, so the entry carries the UID as the file wrote
        // it, or nothing when it is absent. Later entries carry the derived id instead.
        report.errors.push_back({raw_value(event, "UID"), summary, display(read.error())});
        return;
    }
    auto id_hex = to_hex(read->id);
    auto exists = event_exists(conn, read->id);
    if (!exists) {
        report.errors.push_back({id_hex, summary, "event_exists check: " + display(exists.error())});
        return;
    }
    // An id already taken is never overwritten. The check also sees rows inserted earlier in this
    // run, so when a file holds the same UID twice, the second is reported as a conflict with the
    // first.
    if (*exists) {
        auto existing = get_event(conn, read->id);
        // event_exists counts trashed rows but get_event does not return them, so a conflict with
        // a trashed event shows "(unknown)". A failed read of the title gives the same text and
        // the conflict is still reported.
        std::string title = existing && *existing ? (*existing)->title : "(unknown)";
        report.conflicts.push_back({id_hex, std::move(title), *summary});
        return;
    }
    // Opened only once the event is known to be new, so refused events and conflicts cost no
    // savepoint. From here on, each early return undoes this event's writes through the
    // destructor.
    auto savepoint = EventSavepoint::open(conn.connection());
    if (!savepoint) {
        report.errors.push_back({id_hex, summary, display(CommandError(savepoint.error()))});
        return;
    }
    // The import reports counts, not rows: nothing is read back.
    auto stored = insert_event_row(conn, read->id, read->input);
    if (!stored) {
        report.errors.push_back({id_hex, summary, display(stored.error())});
        return;
    }
    // The event is counted only after the release has succeeded, so count_imported never includes
    // one that was rolled back.
    if (auto kept = savepoint->release(); !kept) {
        report.errors.push_back({id_hex, summary, display(CommandError(kept.error()))});
        return;
    }
    ++report.count_imported;
}

} // namespace

// The same UID must give the same id in every run, because that is how a repeated import
// recognises its events. Changing any step here would make files imported earlier come in again as
// new events.
std::string derive_event_id(std::string_view uid) {
    auto trimmed = trim_white_space(uid);
    std::string lower = trimmed;
    std::ranges::transform(lower, lower.begin(), [](char c) { return std::tolower(static_cast<unsigned char>(c)); });
    // The length of a UUID with its four hyphens. 550E8400-E29B-41D4-A716-446655440000 becomes
    // 550e8400e29b41d4a716446655440000, the same id as its form without hyphens.
    if (lower.size() == 36) {
        std::string digits;
        std::ranges::copy_if(lower, std::back_inserter(digits), [](char c) { return c != '-'; });
        if (digits.size() == 32 && all_hex(digits))
            return digits;
    }
    if (lower.size() == 32 && all_hex(lower))
        return lower;
    // Any other UID is hashed after trimming but in its original case, so "Standup" and "standup"
    // get different ids while surrounding white space makes no difference. The 12 bytes give 24
    // hex digits, which with the eight zeros make 32.
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, trimmed.data(), trimmed.size());
    uint8_t hash[12];
    blake3_hasher_finalize(&hasher, hash, sizeof hash);
    return "00000000" + to_hex(hash);
}

// Splits the text after "-P" at the T into days and a time, then sums both in minutes.
// "-P1DT2H30M" gives 1440 + 120 + 30 = 1590.
std::optional<int64_t> parse_valarm_trigger(std::string_view value) {
    auto trimmed = trim_white_space(value);
    std::string_view text = trimmed;
    if (text.size() < 2 || !text.starts_with("-P"))
        return std::nullopt;
    auto rest = text.substr(2);
    auto t = rest.find('T');
    auto day_part = rest.substr(0, t);
    auto time_part = t == std::string_view::npos ? std::string_view() : rest.substr(t + 1);
    int64_t days = 0;
    if (!day_part.empty()) {
        // A date part must hold a D, so a trigger in weeks such as "-P1W" gives nothing.
        auto d = day_part.find('D');
        if (d == std::string_view::npos)
            return std::nullopt;
        auto number = read_int64(day_part.substr(0, d));
        if (!number)
            return std::nullopt;
        days = *number;
    }
    int64_t hours = 0, minutes = 0, seconds = 0;
    std::string digits;
    // Digits collect until a unit letter takes them as its number. A letter with no digits before
    // it, or one other than H, M or S, makes the whole trigger unreadable.
    for (char c : time_part) {
        if (c >= '0' && c <= '9') {
            digits += c;
            continue;
        }
        if (digits.empty())
            return std::nullopt;
        auto number = read_int64(digits);
        if (!number)
            return std::nullopt;
        digits.clear();
        if (c == 'H')
            hours = *number;
        else if (c == 'M')
            minutes = *number;
        else if (c == 'S')
            seconds = *number;
        else
            return std::nullopt;
    }
    // Huge counts saturate instead of wrapping; the input rules then refuse the reminder.
    int64_t day_minutes = 0;
    int64_t hour_minutes = 0;
    // Hours come from digits alone and cannot be negative, so the sign of the day count picks the
    // end of the range to saturate to.
    if (__builtin_mul_overflow(days, int64_t{1440}, &day_minutes) ||
        __builtin_mul_overflow(hours, int64_t{60}, &hour_minutes))
        return days < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    // Seconds are cut down to whole minutes: "-PT90S" gives 1 and "-PT30S" gives 0.
    int64_t total = saturating_add(saturating_add(saturating_add(day_minutes, hour_minutes), minutes), seconds / 60);
    return total;
}

// Looks only at the path and what it leads to, and reads no content. Form comes first, then the
// kind of file, then the program's own folders, and last the grant, so a folder is reported as
// such even when it was not granted.
std::expected<void, CommandError> check_input_path(std::filesystem::path const& path, ImportAccess const& access) {
    namespace fs = std::filesystem;
    if (has_nul(path.native()))
        return std::unexpected(CommandError::invalid_input(std::string(NUL_IN_PATH_TEXT)));
    if (!path.is_absolute())
        return std::unexpected(CommandError::invalid_input(fmt::format("input_path must be absolute: {}", path.string())));
    std::error_code ec;
    // Resolves links so that the checks below see the real target. When that fails, as for a file
    // that is gone, they are skipped and the grant alone decides.
    auto canonical = fs::canonical(path, ec);
    if (!ec) {
        struct stat status{};
        bool regular = ::stat(canonical.c_str(), &status) == 0 && S_ISREG(status.st_mode);
        // Pseudo-files under /proc and /sys can present themselves as regular files to stat, so
        // the location is tested as well as the type.
        bool pseudo = is_inside(canonical, "/proc") || is_inside(canonical, "/sys") || is_inside(canonical, "/dev");
        if (!regular || pseudo)
            return std::unexpected(CommandError::invalid_input(not_regular_file_text("input_path", path)));
        if (is_own_path(path, access.refused_folders))
            return std::unexpected(CommandError::invalid_input(
                fmt::format("input_path inside the program's own folder: {}", path.string())));
    }
    // A file nobody chose is not read: its first bytes would come back in a syntax error.
    // A granted file that is gone since passes, for the read to say so.
    if (!access.grants)
        return std::unexpected(CommandError::internal("fs scope unavailable"));
    // Both the path as given and its resolved target must be granted, so a granted link does not
    // open a file elsewhere that was not chosen. Without a resolved path only the first test
    // applies.
    if (!access.grants->allows(path) || (!ec && !access.grants->allows(canonical)))
        return std::unexpected(CommandError::invalid_input(
            fmt::format("input_path not granted (choose the file in the dialog): {}", path.string())));
    return {};
}

// Parses the whole text before any write, then imports event by event. Failures of single events
// end up in the report; an error is returned only when the parsing, the transaction or the
// full-text step fails.
std::expected<IcalImportReport, CommandError> parse_ical_events(db::TenantScopedConn& conn, std::string_view text,
                                                                ImportProgress const& progress) {
    auto components = read_ical(unfold_ical(text));
    if (!components)
        return std::unexpected(CommandError::invalid_input("invalid iCalendar: " + components.error()));
    // Events are taken from inside a leading VCALENDAR, or from the top level when the text starts
    // with a bare component. This is a reference into `components`, which must stay alive through
    // the loop.
    auto const& candidates = components->front().name == "VCALENDAR" ? components->front().components : *components;
    std::optional<db::Transaction> transaction;
    // A caller that already has a transaction open keeps control of it, and this function then
    // neither begins nor commits one. Otherwise an immediate one takes the write lock up front, so
    // no other writer can slip in between the check for an id and its insert.
    if (!conn.connection().in_transaction()) {
        auto begun = conn.transaction(db::TransactionKind::Immediate);
        if (!begun)
            return std::unexpected(CommandError(begun.error()));
        transaction.emplace(std::move(*begun));
    }
    // Counted ahead of the loop because both the full-text hold and the progress calls need the
    // total. Only VEVENTs count, so `done` reaches `total` exactly at the last one.
    auto total = static_cast<uint64_t>(
        std::ranges::count_if(candidates, [](auto const& candidate) { return candidate.name == "VEVENT"; }));
    // Must come before the first insert, with fill() after the last one and before the commit, so
    // that the events and their full-text rows are committed together.
    auto full_text = db::DeferredFullText::hold(conn.connection(), EVENT_FULL_TEXT, total);
    if (!full_text)
        return std::unexpected(CommandError(full_text.error()));
    IcalImportReport report;
    uint64_t done = 0;
    for (auto const& candidate : candidates) {
        if (candidate.name != "VEVENT")
            continue;
        import_vevent(conn, candidate, report);
        // Called after conflicts and errors too, since it tells how many events were dealt with,
        // not how many were stored.
        if (progress)
            progress(++done, total);
    }
    // On failure the function returns before the commit, so a transaction begun here is not
    // committed without its full-text rows.
    if (auto filled = full_text->fill(); !filled)
        return std::unexpected(CommandError(filled.error()));
    if (transaction)
        if (auto committed = transaction->commit(); !committed)
            return std::unexpected(CommandError(committed.error()));
    return report;
}

std::expected<IcalImportReport, CommandError> import_ical_file(db::TenantScopedConn& conn,
                                                               std::filesystem::path const& path,
                                                               ImportAccess const& access,
                                                               ImportProgress const& progress) {
    // The path is checked before the file is opened, and the text is read and checked in full
    // before the database is touched. A failure in either step therefore stores nothing.
    if (auto allowed = check_input_path(path, access); !allowed)
        return std::unexpected(allowed.error());
    auto text = read_regular_file(path, MAX_ICAL_FILE_BYTES);
    if (!text) {
        auto const& failure = text.error();
        // The type is reported again here because the path may have come to name something else
        // between the check and the opening. The message is the one check_input_path uses.
        if (failure.kind == FileReadFailure::Kind::NotRegular)
            return std::unexpected(CommandError::invalid_input(not_regular_file_text("input_path", path)));
        if (failure.kind == FileReadFailure::Kind::TooLarge)
            return std::unexpected(CommandError::invalid_input(
                fmt::format("input_path too large: {} bytes (max {})", failure.size, MAX_ICAL_FILE_BYTES)));
        return std::unexpected(CommandError::internal(fmt::format("read {}: {}", path.string(), failure.text)));
    }
    // Checked over the whole file, and the offset of the first bad byte is reported: for the bytes
    // 61 62 FF it is 2.
    if (auto bad = first_invalid_utf8(*text))
        return std::unexpected(
            CommandError::invalid_input(fmt::format("non-UTF8 input: invalid utf-8 sequence from index {}", *bad)));
    return parse_ical_events(conn, *text, progress);
}

} // namespace varelix::kalora
