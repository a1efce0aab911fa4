// iCalendar import through the command: a file in the style other calendar programs write,
// the report's shape, ids derived from UIDs, date-time forms and time zones, exclusions,
// alarms and colours, and the failures of the whole file.
#include "context/storage_state.h"
#include "kalora/ical_import.h"
#include "kalora_factory.h"
#include "support/non_regular_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace varelix;
using namespace varelix::testing;
using json = nlohmann::ordered_json;

namespace {

// Turns a text into a file the session may read and imports it through the command. It refers to
// the session, which must outlive it.
class Importer {
public:
    explicit Importer(SessionFixture& s) : m_s(s) {}

    // The counter gives every call a new name, so no file is reused. Binary mode keeps CR LF and
    // invalid bytes as given, and the stream is closed at the end of its statement, before the
    // path is used.
    std::filesystem::path write(std::string const& bytes) {
        auto path = m_dir / ("file" + std::to_string(m_count++) + ".ics");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    nlohmann::ordered_json ok(std::string const& bytes) {
        return m_s.ok("cmd_kalora_import_ical", {{"inputPath", granted(m_s, write(bytes))}});
    }
    // The file is granted here too, so the error that comes back is about its content and not
    // about the right to read it.
    nlohmann::ordered_json error(std::string const& bytes) {
        return m_s.error("cmd_kalora_import_ical", {{"inputPath", granted(m_s, write(bytes))}});
    }
    // One VEVENT of `lines` (joined with CR LF) inside a calendar; the stored event.
    nlohmann::ordered_json event(std::vector<std::string> const& lines) {
        // The UID must be new to the session. One already used is counted as a conflict and not as
        // an import, and the exception then shows the whole report.
        auto report = ok(calendar(lines));
        if (report["count_imported"] != 1)
            throw std::runtime_error("not imported: " + report.dump());
        // The report does not give the ids of imported events, so the id is derived from the UID
        // line in the same way as the import does it.
        for (auto const& line : lines)
            if (line.starts_with("UID:"))
                return m_s.ok("cmd_kalora_get_event", {{"id", kalora::derive_event_id(line.substr(4))}});
        throw std::runtime_error("no UID line");
    }
    // The lines go in as they are, without folding or escaping, so a test can pass malformed
    // values or a nested VALARM block among them.
    static std::string calendar(std::vector<std::string> const& event_lines) {
        std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n";
        for (auto const& line : event_lines)
            text += line + "\r\n";
        return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    }

private:
    SessionFixture& m_s;
    TempDir m_dir;
    int m_count = 0;
};

// The id the store gives the UID "uid-<n>".
std::string id_of(std::string const& uid) { return kalora::derive_event_id(uid); }

} // namespace

TEST(KaloraImport, ARealisticFileImports) {
    SessionFixture s;
    auto report = s.ok("cmd_kalora_import_ical", {{"inputPath", granted(s, kalora_fixture("realistic_calendar.ics"))}});
    EXPECT_EQ(report, json::parse(R"({"count_imported": 3, "count_conflicts": 0, "count_errors": 0,
                                      "conflicts": [], "errors": []})"));

    // This UID does not have the form of a UUID, so the id in the store is one derived from it.
    auto standup = s.ok("cmd_kalora_get_event", {{"id", id_of("7f3c2a10-94b2-4e1b-9c55-2d7e8f1a0b33@example.com")}});
    EXPECT_EQ(standup["title"], "Point d'équipe");
    EXPECT_EQ(standup["starts_at"], utc("2024-01-08T08:00Z"));
    EXPECT_EQ(standup["ends_at"], utc("2024-01-08T08:30Z"));
    EXPECT_EQ(standup["recurrence_rule"], "FREQ=WEEKLY;BYDAY=MO,WE,FR");
    // The exceptions are stored as text holding a JSON array of times, so the comparison is with a
    // string and depends on the order and on there being no spaces.
    EXPECT_EQ(standup["recurrence_exceptions"],
              "[" + std::to_string(utc("2024-01-10T08:00Z")) + "," + std::to_string(utc("2024-01-12T08:00Z")) + "]");
    EXPECT_EQ(standup["description"], "Ordre du jour : point d'avancement, risques; décisions.\nLien de la réunion : "
                                      "https://visio.example.com/r/ab12-cd34-ef56 (salle virtuelle n°3)");
    EXPECT_EQ(standup["location"], "Salle Rivoli, 2e étage");
    EXPECT_EQ(standup["reminder_minutes"], 15);

    auto holiday = s.ok("cmd_kalora_get_event", {{"id", id_of("040000008200E00074C5B7101A82E00800000000B0A8F4C1")}});
    EXPECT_EQ(holiday["all_day"], true);
    EXPECT_EQ(holiday["starts_at"], utc("2024-02-14T00:00Z"));
    // The end of an all-day event is the midnight after its last day, so one day runs from the
    // 14th to the 15th.
    EXPECT_EQ(holiday["ends_at"], utc("2024-02-15T00:00Z"));

    auto lunch = s.ok("cmd_kalora_get_event", {{"id", id_of("lunch-20240301@calendar.example.org")}});
    EXPECT_EQ(lunch["reminder_minutes"], 60);
    // A property missing from the file is stored as null, not as an empty string.
    EXPECT_TRUE(lunch["description"].is_null());

    // The excluded Wednesday and Friday of the first week are not listed.
    auto week = s.ok("cmd_kalora_list_events",
                     {{"range", {{"from", utc("2024-01-08T00:00Z")}, {"to", utc("2024-01-13T00:00Z")}}}});
    // The range runs from Monday 8 to the start of Saturday 13 January. The rule gives the 8th,
    // 10th and 12th, and the two exceptions remove the last two, so one occurrence is left.
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week[0]["occurrence_starts_at"], utc("2024-01-08T08:00Z"));

    // Importing the same file again stores nothing: the derived ids are already there, so all
    // three events are conflicts. The uid in a conflict is the stored id, not the UID of the file.
    auto again = s.ok("cmd_kalora_import_ical", {{"inputPath", granted(s, kalora_fixture("realistic_calendar.ics"))}});
    EXPECT_EQ(again["count_imported"], 0);
    EXPECT_EQ(again["count_conflicts"], 3);
    EXPECT_EQ(
        again["conflicts"][0],
        json({{"uid", standup["id"]}, {"existing_title", "Point d'équipe"}, {"incoming_title", "Point d'équipe"}}));
}

TEST(KaloraImport, FailuresOfTheWholeFile) {
    SessionFixture s;
    Importer in(s);
    // As in the export, an empty path is refused before the session is looked at. The login is
    // restored afterwards because the next cases need it.
    s.logout();
    EXPECT_EQ(s.error("cmd_kalora_import_ical", {{"inputPath", ""}}),
              json({{"kind", "InvalidInput"}, {"message", "empty input_path"}}));
    s.login_as(s.tenant_id());
    // The byte E9 is é in Latin-1. In UTF-8 it opens a character of three bytes, and the u after
    // it cannot continue one, so the whole file is refused.
    auto latin1 = in.error(Importer::calendar({"SUMMARY:R\xe9union", "UID:x", "DTSTART:20240101T100000Z"}));
    EXPECT_EQ(latin1["kind"], "InvalidInput");
    EXPECT_TRUE(latin1["message"].get<std::string>().starts_with("non-UTF8 input: ")) << latin1;
    // Plain prose, an empty file and an event that is not closed before END:VCALENDAR. Each fails
    // as a whole with a line number, with no report and no error per event.
    for (std::string text : {std::string("Bonjour,\nceci n'est pas un calendrier.\n"), std::string(""),
                             std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VCALENDAR\r\n")}) {
        auto refused = in.error(text);
        EXPECT_EQ(refused["kind"], "InvalidInput");
        EXPECT_TRUE(refused["message"].get<std::string>().starts_with("invalid iCalendar: line ")) << refused;
    }
    // The grant is given while the file exists and the file is removed afterwards, so the command
    // gets past the checks on the path and fails at the reading itself, which is of kind Internal.
    auto gone = in.write("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    granted(s, gone);
    std::filesystem::remove(gone);
    auto missing = s.error("cmd_kalora_import_ical", {{"inputPath", gone.string()}});
    EXPECT_EQ(missing["kind"], "Internal");
    EXPECT_TRUE(missing["message"].get<std::string>().starts_with("read " + gone.string() + ": ")) << missing;
    // The widest possible range shows that none of the refused files left an event behind.
    EXPECT_TRUE(s.ok("cmd_kalora_list_events", {{"range", {{"from", INT64_MIN}, {"to", INT64_MAX}}}}).empty());
}

TEST(KaloraImport, OnlyOrdinaryFilesOutsideOurFoldersAreReadAndFaultsQuoteAShortCleanExcerpt) {
    SessionFixture s;
    Importer in(s);
    // Without this state there is no folder for the command to recognise as the program's own. The
    // other import tests do without it.
    s.app().states.emplace<StorageState>(StorageState{s.data_dir(), s.data_dir(), s.data_dir(), false});
    auto own = s.data_dir() / "notes.ics";
    write_all(own, "PASSWORD=hunter2\n");
    TempDir elsewhere;
    // A second name of the same file, outside the data folder, so comparing paths alone would not
    // find it.
    std::filesystem::create_hard_link(own, elsewhere / "linked.ics");
    struct Case {
        std::string path;
        std::string message;
    };
    // A plain stat reports /proc/self/environ as a regular file, so the type alone is not enough
    // to refuse it. The expected messages quote the path and nothing from the content, except for
    // the path with a NUL, which is not quoted at all.
    std::vector<Case> const cases = {
        {"/proc/self/environ", "input_path is not a regular file: /proc/self/environ"},
        {elsewhere.path().string(), "input_path is not a regular file: " + elsewhere.path().string()},
        {"relative.ics", "input_path must be absolute: relative.ics"},
        {own.string() + std::string(1, '\0') + "x", "chemin invalide : caractère NUL"},
        {own.string(), "input_path inside the program's own folder: " + own.string()},
        {(elsewhere / "linked.ics").string(), "input_path inside the program's own folder: " +
                                                  (elsewhere / "linked.ics").string()},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_kalora_import_ical", {{"inputPath", c.path}}),
                  json({{"kind", "InvalidInput"}, {"message", c.message}}))
            << c.path;
    // A file that is no calendar: its first bytes only, control characters masked.
    EXPECT_EQ(in.error("X-NOTE\x01\x02=abcdefghijklmnopqrstuvwxyz0123456789SECRETTAIL\r\n"),
              json({{"kind", "InvalidInput"},
                    {"message", "invalid iCalendar: line 1: expected ':' in `X-NOTE?\?=abcdefghijklmnopqrstuvw…`"}}));
}

// A file the user did not hand over is not read at all, so no error can quote it; a link
// that was granted as a name and now leads elsewhere is judged by where it leads.
TEST(KaloraImport, OnlyAFileTheUserGrantedIsRead) {
    SessionFixture s;
    TempDir dir;
    auto secret = dir / "tokens.env";
    write_all(secret, "API_TOKEN=sk-live-0123456789abcdef\n");
    auto link = dir / "calendar.ics";
    // The name starts out as an ordinary calendar, so the grant below is given for a harmless file
    // before the name is turned into a link.
    write_all(link, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    // Nothing has been granted in this session yet, so there is no scope to ask and the error is
    // Internal. After the first grant the scope exists, and a path outside it gets the
    // InvalidInput message below.
    EXPECT_EQ(s.error("cmd_kalora_import_ical", {{"inputPath", link.string()}}),
              json({{"kind", "Internal"}, {"message", "fs scope unavailable"}}));
    granted(s, link);
    std::filesystem::remove(link);
    // The granted name now leads to the other file. If the grant were matched by name alone, the
    // second path of the loop would be read.
    std::filesystem::create_symlink(secret, link);
    // The first path was never granted and the second leads to it. Both messages quote the path as
    // it was passed in, not the target of the link.
    for (auto const& path : {secret, link}) {
        auto refused = s.error("cmd_kalora_import_ical", {{"inputPath", path.string()}});
        EXPECT_EQ(refused, json({{"kind", "InvalidInput"},
                                 {"message", "input_path not granted (choose the file in the dialog): " + path.string()}}));
    }
    EXPECT_TRUE(s.ok("cmd_kalora_list_events", {{"range", {{"from", INT64_MIN}, {"to", INT64_MAX}}}}).empty());
}

// A FIFO would hold a worker until someone writes to it. Every name was granted while it
// was an ordinary file, so the refusal comes from what the path is now.
TEST(KaloraImport, OnlyOrdinaryFilesAreReadAndNoWorkerIsHeld) {
    SessionFixture s;
    // The callback is run for the paths the helper prepares and grants them, so a refusal cannot
    // be for want of a grant.
    NonRegularFiles odd(".ics", [&](std::filesystem::path const& path) { granted(s, path); });
    call_over_non_regular_paths(odd, [&](NonRegularPath const& c) {
        auto refused = s.error("cmd_kalora_import_ical", {{"inputPath", c.path.string()}});
        EXPECT_EQ(refused["kind"], "InvalidInput") << c.what;
        EXPECT_EQ(refused["message"], "input_path is not a regular file: " + c.path.string()) << c.what;
    });
    // An unrelated command still gets its answer afterwards, which it would not if the refused
    // calls had used up the workers.
    EXPECT_TRUE(s.ok("cmd_kalora_list_colors").is_array());
}

TEST(KaloraImport, CalendarShapes) {
    SessionFixture s;
    Importer in(s);
    // A calendar with no events is valid and gives a report of zeros, unlike a file with no bytes,
    // which is refused as a whole.
    EXPECT_EQ(in.ok("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"),
              json::parse(R"({"count_imported":0,"count_conflicts":0,"count_errors":0,"conflicts":[],"errors":[]})"));
    // Two calendars one after the other in a single file: the events of just one of them are
    // imported, and this is not reported as an error.
    auto two_blocks = Importer::calendar({"SUMMARY:first", "UID:a1", "DTSTART:20240101T100000Z"}) +
                      Importer::calendar({"SUMMARY:second", "UID:a2", "DTSTART:20240101T100000Z"});
    EXPECT_EQ(in.ok(two_blocks)["count_imported"], 1);
    // Events without a VCALENDAR around them are accepted, and so are lines that end in LF alone.
    auto bare = "BEGIN:VEVENT\nSUMMARY:bare\nUID:b1\nDTSTART:20240101T100000Z\nEND:VEVENT\n"
                "BEGIN:VEVENT\nSUMMARY:bare 2\nUID:b2\nDTSTART:20240101T100000Z\nEND:VEVENT\n";
    EXPECT_EQ(in.ok(bare)["count_imported"], 2);
}

// Spaces and tabs around the UID are ignored, but its case counts. A UID that is a UUID, with or
// without hyphens, becomes its 32 digits in lower case, so an id we exported comes back as itself.
TEST(KaloraImport, IdsDerivedFromUids) {
    // The exact value is fixed on purpose: conflicts are found by this id, so with another
    // derivation a file imported earlier would come in a second time as new events.
    EXPECT_EQ(kalora::derive_event_id("abc"), "000000006437b3ac38465133ffb63b75");
    EXPECT_EQ(kalora::derive_event_id(" \tabc "), "000000006437b3ac38465133ffb63b75");
    EXPECT_NE(kalora::derive_event_id("ABC"), kalora::derive_event_id("abc"));
    EXPECT_EQ(kalora::derive_event_id("0190C1E2-7A3B-7C4D-8E5F-0123456789AB"), "0190c1e27a3b7c4d8e5f0123456789ab");
    EXPECT_EQ(kalora::derive_event_id("0190c1e27a3b7c4d8e5f0123456789AB"), "0190c1e27a3b7c4d8e5f0123456789ab");
}

TEST(KaloraImport, ConflictsAndPerEventErrors) {
    SessionFixture s;
    Importer in(s);
    // An event in the trash keeps its id, so importing its UID again is a conflict. Its title is
    // not looked up, and the report gives "(unknown)" in its place.
    auto trashed = in.event({"SUMMARY:old", "UID:trashed", "DTSTART:20240101T100000Z"});
    s.ok("cmd_kalora_delete_event", {{"id", trashed["id"]}, {"scope", "all"}});
    std::string text = "BEGIN:VCALENDAR\r\n";
    auto vevent = [&](std::vector<std::string> const& lines) {
        text += "BEGIN:VEVENT\r\n";
        for (auto const& line : lines)
            text += line + "\r\n";
        text += "END:VEVENT\r\n";
    };
    // The next event has the same UID and changes one occurrence of this series. It is not stored
    // as an override: the id was taken a moment earlier by the same file, so it is a conflict. Its
    // title is reported with the trailing space.
    vevent({"SUMMARY:series", "UID:dup", "DTSTART:20240101T100000Z", "RRULE:FREQ=DAILY"});
    vevent({"SUMMARY:override ", "UID:dup", "RECURRENCE-ID:20240102T100000Z", "DTSTART:20240102T110000Z"});
    vevent({"SUMMARY:again", "UID:trashed", "DTSTART:20240101T100000Z"});
    vevent({"UID:no-summary", "DTSTART:20240101T100000Z"});
    vevent({"SUMMARY:no uid", "DTSTART:20240101T100000Z"});
    vevent({"SUMMARY:date without VALUE", "UID:e1", "DTSTART:20240101"});
    vevent({"SUMMARY:   ", "UID:e2", "DTSTART:20240101T100000Z"});
    // One character more than the limit of 1000.
    vevent({"SUMMARY:" + std::string(1001, 'x'), "UID:e3", "DTSTART:20240101T100000Z"});
    // The minus inside the duration makes this a reminder of -1440 minutes. The trigger itself is
    // accepted, and the event is then refused because the value is below zero.
    vevent({"SUMMARY:negative alarm", "UID:e4", "DTSTART:20240101T100000Z", "BEGIN:VALARM", "TRIGGER:-P-1D",
            "END:VALARM"});
    text += "END:VCALENDAR\r\n";
    auto report = in.ok(text);
    EXPECT_EQ(report["count_imported"], 1);
    auto conflict = [](std::string uid, std::string existing, std::string incoming) {
        return json({{"uid", id_of(uid)}, {"existing_title", existing}, {"incoming_title", incoming}});
    };
    EXPECT_EQ(report["conflicts"],
              json::array({conflict("dup", "series", "override "), conflict("trashed", "(unknown)", "again")}));
    // The uid and the summary are passed as JSON values so that either can be null when the event
    // has none.
    auto entry = [](json uid, json summary, std::string message) {
        return json({{"uid", uid}, {"summary", summary}, {"message", "Invalid input: " + message}});
    };
    // Errors follow the order of the file. Those found while reading the event give the UID as
    // written, or null; those found while checking its values give the derived id. A bare date
    // without VALUE=DATE is not read as a start, hence the message for e1.
    EXPECT_EQ(report["errors"], json::array({entry("no-summary", nullptr, "VEVENT missing SUMMARY"),
                                             entry(nullptr, "no uid", "VEVENT missing UID"),
                                             entry("e1", "date without VALUE", "VEVENT missing DTSTART"),
                                             entry(id_of("e2"), "   ", "title must not be empty"),
                                             entry(id_of("e3"), std::string(1001, 'x'), "title too long (max 1000)"),
                                             entry(id_of("e4"), "negative alarm", "reminder_minutes must be >= 0")}));
    // With the one import this makes 1 + 2 + 6 = 9, the number of events in the file, so none goes
    // unreported.
    EXPECT_EQ(report["count_conflicts"], 2);
    EXPECT_EQ(report["count_errors"], 6);
}

// The file is stored in one transaction, each event under a savepoint of its own: an event
// whose write the database refuses half-way leaves none of its rows, and the events around
// it are kept.
TEST(KaloraImport, AnEventRefusedByTheDatabaseIsUndoneAlone) {
    SessionFixture s;
    Importer in(s);
    auto conn = s.conn();
    // The trigger is not TEMP, so it belongs to the schema and also fires for the connection the
    // command uses. It runs after the insert, when the row is already there, so something has to
    // be undone when it aborts.
    ASSERT_TRUE(conn.connection().execute_batch(
        "CREATE TRIGGER refuse_second AFTER INSERT ON kalora_events WHEN NEW.title = 'deux' "
        "BEGIN SELECT RAISE(ABORT, 'refusé'); END"));
    std::string text = "BEGIN:VCALENDAR\r\n";
    // The title also serves as the UID, so the id of the refused event can be derived from "deux".
    for (std::string title : {"un", "deux", "trois"})
        text += "BEGIN:VEVENT\r\nSUMMARY:" + title + "\r\nUID:" + title + "\r\nDTSTART:20240101T100000Z\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";
    auto report = in.ok(text);
    EXPECT_EQ(report["count_imported"], 2);
    ASSERT_EQ(report["errors"].size(), 1u);
    EXPECT_EQ(report["errors"][0]["uid"], id_of("deux"));
    // The refused event sits between two others, so the result shows that both the earlier and the
    // later one were kept. The order is alphabetical, not that of the file.
    auto titles = conn.query("SELECT title FROM kalora_events ORDER BY title");
    ASSERT_TRUE(titles);
    std::vector<std::string> stored;
    for (auto const& row : *titles)
        stored.push_back(row.get<std::string>(0).value());
    EXPECT_EQ(stored, (std::vector<std::string>{"trois", "un"}));

    // The kept events are found by a search, the refused one is not, and an event created
    // after the import is indexed as any other.
    s.ok("cmd_kalora_create_event", {{"input", {{"title", "quatre"}, {"starts_at", 1}, {"ends_at", 2}}}});
    // The search includes "deux" as well, so an index entry left for it would match. The join
    // drops a match that has no event, which is why the index is also checked by itself below.
    auto found = conn.query("SELECT e.title FROM kalora_events_fts JOIN kalora_events e ON e.rowid = kalora_events_fts.rowid "
                            "WHERE kalora_events_fts MATCH 'un OR deux OR trois OR quatre' ORDER BY e.title");
    ASSERT_TRUE(found);
    std::vector<std::string> indexed;
    for (auto const& row : *found)
        indexed.push_back(row.get<std::string>(0).value());
    EXPECT_EQ(indexed, (std::vector<std::string>{"quatre", "trois", "un"}));
    // With a rank of 1, FTS5's integrity check also compares the index with an external content
    // table, and the statement fails when the two differ. An entry left over from the refused
    // event would show here.
    auto checked = conn.connection().execute("INSERT INTO kalora_events_fts (kalora_events_fts, rank) VALUES ('integrity-check', 1)");
    EXPECT_TRUE(checked) << checked.error().message;
}

// Progress counts every VEVENT, refused ones included, and ends at the file's total; other
// components are not counted.
TEST(KaloraImport, ProgressCountsEveryEventUpToTheTotal) {
    SessionFixture s;
    auto conn = s.conn();
    std::string text = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:todo\r\nEND:VTODO\r\n";
    // The empty title makes the second event one that is refused, while its UID "p-" is
    // acceptable. Two events are imported, but progress still goes through 2 of 3.
    for (std::string title : {"un", "", "trois"})
        text += "BEGIN:VEVENT\r\nSUMMARY:" + title + "\r\nUID:p-" + title + "\r\nDTSTART:20240101T100000Z\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";
    std::vector<std::pair<uint64_t, uint64_t>> told;
    // The function is called directly, without the command, so that the test can pass its own
    // callback. The first call already has the total of 3, so the events are counted before the
    // first is reported.
    auto report = kalora::parse_ical_events(conn, text, [&](uint64_t done, uint64_t total) { told.emplace_back(done, total); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->count_imported, 2u);
    EXPECT_EQ(told, (std::vector<std::pair<uint64_t, uint64_t>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST(KaloraImport, DateTimeForms) {
    SessionFixture s;
    Importer in(s);
    // A time with neither Z nor a zone is read as UTC, and so is one with an unknown zone; zone
    // names are matched by case. Without DTEND, a date lasts one day and a time has no length,
    // even when DURATION is given. An end before the start is moved up to the start.
    struct Case {
        std::vector<std::string> lines;
        int64_t starts_at;
        int64_t ends_at;
        bool all_day;
    } const cases[] = {
        {{"DTSTART;VALUE=DATE:20240301"}, utc("2024-03-01T00:00Z"), utc("2024-03-02T00:00Z"), true},
        {{"DTSTART:20240301T101500Z"}, utc("2024-03-01T10:15Z"), utc("2024-03-01T10:15Z"), false},
        {{"DTSTART:20240301T101500"}, utc("2024-03-01T10:15Z"), utc("2024-03-01T10:15Z"), false},
        {{"DTSTART:20240301T101500Z", "DTEND:20240301T090000Z"},
         utc("2024-03-01T10:15Z"),
         utc("2024-03-01T10:15Z"),
         false},
        {{"DTSTART:20240301T101500Z", "DURATION:PT1H"}, utc("2024-03-01T10:15Z"), utc("2024-03-01T10:15Z"), false},
        {{"DTSTART;TZID=Europe/Paris:20240115T090000", "DTEND;TZID=Europe/Paris:20240115T100000"},
         utc("2024-01-15T08:00Z"),
         utc("2024-01-15T09:00Z"),
         false},
        // 02:30 does not exist on the spring change: the offset before it (+01:00) applies.
        {{"DTSTART;TZID=Europe/Paris:20240331T023000"}, utc("2024-03-31T01:30Z"), utc("2024-03-31T01:30Z"), false},
        // 02:30 happens twice on the autumn change: the first one (+02:00) is taken.
        {{"DTSTART;TZID=Europe/Paris:20241027T023000"}, utc("2024-10-27T00:30Z"), utc("2024-10-27T00:30Z"), false},
        {{"DTSTART;TZID=Mars/Olympus:20240115T090000"}, utc("2024-01-15T09:00Z"), utc("2024-01-15T09:00Z"), false},
        {{"DTSTART;TZID=europe/paris:20240115T090000"}, utc("2024-01-15T09:00Z"), utc("2024-01-15T09:00Z"), false},
    };
    int n = 0;
    for (auto const& c : cases) {
        auto lines = c.lines;
        lines.push_back("SUMMARY:case");
        // Deleting an event leaves its id taken, so the cases cannot share a UID, although each
        // event is deleted after its check.
        lines.push_back("UID:form-" + std::to_string(n++));
        auto event = in.event(lines);
        EXPECT_EQ(event["starts_at"], c.starts_at) << lines[0];
        EXPECT_EQ(event["ends_at"], c.ends_at) << lines[0];
        EXPECT_EQ(event["all_day"], c.all_day) << lines[0];
        s.ok("cmd_kalora_delete_event", {{"id", event["id"]}, {"scope", "all"}});
    }
}

TEST(KaloraImport, ExclusionsAlarmsColoursAndRules) {
    SessionFixture s;
    Importer in(s);
    // The EXDATE lines are merged, sorted and freed of the second 3 January. 11:00 in Paris is
    // 10:00Z in winter, and a date alone means its midnight in UTC. The last value has neither Z
    // nor a zone and is dropped, although a DTSTART in that form is read as UTC.
    auto series =
        in.event({"SUMMARY:s", "UID:x1", "DTSTART:20240101T100000Z", "RRULE:  FREQ=DAILY  ",
                  "EXDATE:20240105T100000Z,20240103T100000Z", "EXDATE:20240103T100000Z",
                  "EXDATE;TZID=Europe/Paris:20240107T110000", "EXDATE;VALUE=DATE:20240109", "EXDATE:20240110T100000"});
    EXPECT_EQ(series["recurrence_rule"], "FREQ=DAILY");
    EXPECT_EQ(series["recurrence_exceptions"],
              "[" + std::to_string(utc("2024-01-03T10:00Z")) + "," + std::to_string(utc("2024-01-05T10:00Z")) + "," +
                  std::to_string(utc("2024-01-07T10:00Z")) + "," + std::to_string(utc("2024-01-09T00:00Z")) + "]");
    // A rule made of spaces is stored as an empty string, not as null.
    EXPECT_EQ(in.event({"SUMMARY:s", "UID:x2", "DTSTART:20240101T100000Z", "RRULE:   "})["recurrence_rule"], "");

    // Spaces around the number are allowed. A value out of range, such as 0 or 9, or one that is
    // no number gives no colour, but the event is still imported.
    struct Colour {
        char const* value;
        json expected;
    } const colours[] = {{"3", 3}, {" 3 ", 3}, {"9", nullptr}, {"0", nullptr}, {"red", nullptr}, {"", nullptr}};
    int n = 0;
    for (auto const& c : colours) {
        auto event = in.event({"SUMMARY:c", "UID:colour-" + std::to_string(n++), "DTSTART:20240101T100000Z",
                               std::string("X-VARELIX-COLOR-ID:") + c.value});
        EXPECT_EQ(event["color_id"], c.expected) << c.value;
    }
    // A trigger in weeks gives no reminder, so the first alarm is passed over and the second sets
    // it to 5 minutes. Component names are accepted in lower case as well.
    auto two_alarms = in.event({"SUMMARY:a", "UID:alarm", "DTSTART:20240101T100000Z", "BEGIN:VALARM", "TRIGGER:-P1W",
                                "END:VALARM", "BEGIN:valarm", "TRIGGER:-PT5M", "END:valarm"});
    EXPECT_EQ(two_alarms["reminder_minutes"], 5);
}

TEST(KaloraImport, AlarmTriggers) {
    // No value means that the alarm gives no reminder, while 0 means a reminder at the start, so
    // the two must not be merged.
    struct Case {
        char const* trigger;
        std::optional<int64_t> minutes;
    } const cases[] = {
        {"-PT15M", 15},
        {" -PT900S ", 15},
        {"-PT1H30M", 90},
        {"-P1D", 1440},
        {"-P1DT2H", 1560},
        {"-PT59S", 0},
        {"-PT10M20S", 10},
        {"PT0S", {}},
        {"-P1W", {}},
        {"+PT5M", {}},
        {"-P", 0},
        {"-PT", 0},
        {"-PTM", {}},
        {"-PT5X", {}},
        {"-P+D", {}},
        {"-P-1D", -1440},
        {"-PT5", 0},
        {"-", {}},
        {"20240115T080000Z", {}},
    };
    // Minutes count back from the start, so a trigger without the leading minus has no value, not
    // even PT0S. Parts add up, 1 day and 2 hours being 1440 + 120 = 1560, and seconds are cut off:
    // 10 min 20 s gives 10 and 59 s gives 0. A unit without digits or an unknown unit gives no
    // value, but digits without a unit add nothing, so -PT5 is 0.
    for (auto const& c : cases)
        EXPECT_EQ(kalora::parse_valarm_trigger(c.trigger), c.minutes) << c.trigger;
}
