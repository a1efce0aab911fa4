// Export text: fixed calendar header, then per event the properties in name order and the
// alarm. Folding never splits a UTF-8 sequence.
#include "kalora/ical_export.h"

#include "core/atomic_write.h"
#include "core/fs_util.h"
#include "core/ids.h"
#include "core/own_folders.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "kalora/event_rules.h"
#include "kalora/ical_reader.h"
#include "kalora/utc_time.h"

#include <fmt/format.h>

#include <sys/stat.h>

namespace varelix::kalora {

namespace {

constexpr size_t fold_octets = 75;

// Appends one content line with its CR LF, folding it first when it is too long. A plain ASCII
// line of 200 octets comes out as 75 octets, then a space and 74, then a space and the last 51.
void add_line(std::string& out, std::string_view line) {
    size_t limit = fold_octets;
    while (line.size() > limit) {
        size_t cut = limit;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut steps back to the byte
        // that starts it. With a two-byte character at positions 74 and 75, the cut moves from 75
        // to 74 and the whole character goes to the next line.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        limit = fold_octets - 1; // the continuation space counts
    }
    out.append(line);
    out += "\r\n";
}

// Passes the time through unchanged or gives the range error, so a time is checked before it is
// formatted.
std::expected<int64_t, CommandError> writable_time(int64_t epoch_ms) {
    if (!in_calendar_range(epoch_ms))
        return std::unexpected(out_of_calendar_range(epoch_ms));
    return epoch_ms;
}

// Everything that can fail (both times, the exclusion list and each exclusion) is worked out
// before the first add_line, so a refused event adds nothing to `out`.
std::expected<void, CommandError> add_event(std::string& out, Event const& event, std::string const& stamp) {
    auto starts = writable_time(event.starts_at);
    if (!starts)
        return std::unexpected(starts.error());
    auto ends = writable_time(event.ends_at);
    if (!ends)
        return std::unexpected(ends.error());
    auto exceptions = parse_recurrence_exceptions(event.recurrence_exceptions);
    if (!exceptions)
        return std::unexpected(exceptions.error());
    std::vector<std::string> exdates;
    for (auto exception : *exceptions) {
        auto checked = writable_time(exception);
        if (!checked)
            return std::unexpected(checked.error());
        exdates.push_back(ical_utc_datetime(exception));
    }

    add_line(out, "BEGIN:VEVENT");
    add_line(out, "DTSTAMP:" + stamp);
    if (event.description)
        add_line(out, "DESCRIPTION:" + escape_ical_text(*event.description));
    // An all-day event is written as bare dates, and the import turns VALUE=DATE back into the
    // all_day flag. Timed events are written in UTC and need no time zone definition in the file.
    if (event.all_day) {
        add_line(out, "DTEND;VALUE=DATE:" + ical_date(event.ends_at));
        add_line(out, "DTSTART;VALUE=DATE:" + ical_date(event.starts_at));
    } else {
        add_line(out, "DTEND:" + ical_utc_datetime(event.ends_at));
        add_line(out, "DTSTART:" + ical_utc_datetime(event.starts_at));
    }
    // All exclusions share one EXDATE property separated by commas, which exclusions_of in the
    // import splits again. Without exclusions the property is left out, not written empty.
    if (!exdates.empty())
        add_line(out, fmt::format("EXDATE:{}", fmt::join(exdates, ",")));
    if (event.location)
        add_line(out, "LOCATION:" + escape_ical_text(*event.location));
    // The rule is not escaped like the text properties: its semicolons and commas are syntax, and
    // a backslash before them would break it.
    if (event.recurrence_rule)
        add_line(out, "RRULE:" + trim_white_space(*event.recurrence_rule));
    add_line(out, "SUMMARY:" + escape_ical_text(event.title));
    add_line(out, "UID:" + event.id);
    if (event.color_id)
        add_line(out, fmt::format("X-VARELIX-COLOR-ID:{}", *event.color_id));
    // Stored reminders are at most a century of minutes, so the seconds always fit.
    if (event.reminder_minutes && *event.reminder_minutes >= 0 && *event.reminder_minutes <= max_reminder_minutes) {
        add_line(out, "BEGIN:VALARM");
        add_line(out, "DTSTAMP:" + stamp);
        add_line(out, "ACTION:DISPLAY");
        add_line(out, "DESCRIPTION:" + escape_ical_text(event.title));
        // The trigger counts seconds back from the start: 15 minutes become -PT900S, which
        // parse_valarm_trigger divides by 60 to get 15 again.
        add_line(out, *event.reminder_minutes == 0
                          ? std::string("TRIGGER;RELATED=START:P0D")
                          : fmt::format("TRIGGER;RELATED=START:-PT{}S", *event.reminder_minutes * 60));
        // The alarm gets a fresh random UID on each call, so two exports of the same events differ
        // here even with an equal stamp.
        add_line(out, "UID:" + hyphenated(new_uuid_v4()));
        add_line(out, "END:VALARM");
    }
    add_line(out, "END:VEVENT");
    return {};
}

} // namespace

// One stamp is formatted once and shared by all events and alarms. The first event that cannot be
// written ends the export with its error, and the text built so far is dropped.
std::expected<std::string, CommandError> ical_text(std::vector<Event> const& events, int64_t stamp_ms) {
    auto stamp = ical_utc_datetime(stamp_ms);
    std::string out;
    add_line(out, "BEGIN:VCALENDAR");
    add_line(out, "VERSION:2.0");
    add_line(out, "PRODID:-//VARELIX//KALORA V1 (Desktop)//FR");
    add_line(out, "CALSCALE:GREGORIAN");
    for (auto const& event : events)
        if (auto added = add_event(out, event, stamp); !added)
            return std::unexpected(added.error());
    add_line(out, "END:VCALENDAR");
    return out;
}

std::expected<IcalExportReport, CommandError> export_ical_file(
    db::TenantScopedConn& conn, std::optional<EventRange> const& range, std::string const& output_path,
    std::vector<std::filesystem::path> const& refused_folders) {
    if (has_nul(output_path))
        return std::unexpected(CommandError::invalid_input(std::string(NUL_IN_PATH_TEXT)));
    std::filesystem::path destination(output_path);
    // A relative path would land in whatever folder the program was started from.
    if (!destination.is_absolute())
        return std::unexpected(CommandError::invalid_input(fmt::format("output_path must be absolute: {}", output_path)));
    if (is_own_path(destination, refused_folders))
        return std::unexpected(CommandError::invalid_input(
            fmt::format("output_path inside the program's own folder: {}", output_path)));
    struct stat existing{};
    // stat follows links, so a link to a regular file passes while a folder, pipe or device is
    // refused. When stat fails, as for a file that does not exist yet, the path goes on to the
    // write.
    if (::stat(destination.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return std::unexpected(
            CommandError::invalid_input(fmt::format("output_path is not a regular file: {}", output_path)));
    auto events = list_events_raw(conn, range);
    if (!events)
        return std::unexpected(events.error());
    // The whole text is built in memory before the destination is touched, so an event that cannot
    // be written leaves an existing file alone.
    auto text = ical_text(*events, now_ms());
    if (!text)
        return std::unexpected(text.error());
    // A calendar file is the user's own document: the usual mode, not our private 0600.
    if (auto written = replace_file_atomically(destination, *text, 0644); !written)
        return std::unexpected(CommandError::internal(fmt::format("write {}: {}", output_path, written.error())));
    return IcalExportReport{events->size(), text->size(), output_path};
}

} // namespace varelix::kalora
