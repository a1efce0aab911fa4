// iCalendar export through the command: the exact text, folding and escaping, the report,
// where it may write and how, and the round trip through our import and through an
// independent reader (python3-icalendar).
#include "context/storage_state.h"
#include "kalora_factory.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include <sys/stat.h>

using namespace varelix;
using namespace varelix::testing;
using json = nlohmann::ordered_json;

namespace {

// Drives the export command for one session and reads the result back from a temporary folder. It
// keeps a reference, so the session must outlive it.
class Exporter {
public:
    // The three folders of the state are the session's data folder, which is what makes the
    // command treat that folder as the program's own. Build the Exporter before the first export
    // of the session.
    explicit Exporter(SessionFixture& s) : m_s(s) {
        s.app().states.emplace<StorageState>(StorageState{s.data_dir(), s.data_dir(), s.data_dir(), false});
    }
    // The name is joined unchecked. An empty name gives the folder with a trailing separator, so a
    // caller that wants the folder itself takes parent_path() of it.
    std::filesystem::path path(std::string const& name = "out.ics") const { return m_dir / name; }
    // The default range goes out as a JSON null, which the command takes as the whole calendar.
    // Tests that expect a refusal call the session directly, since this helper expects success.
    json ok(nlohmann::json range = nullptr, std::string const& name = "out.ics") {
        return m_s.ok("cmd_kalora_export_ical", {{"range", range}, {"outputPath", path(name).string()}});
    }
    std::string text(std::string const& name = "out.ics") const { return read_all(path(name)); }
    // The lines of the written text, DTSTAMP and alarm UIDs (which change at every export)
    // replaced by a marker.
    std::vector<std::string> lines(std::string const& name = "out.ics") const {
        // Needs a text whose last line also ends in CR LF, as the exporter writes it, because
        // start moves on by end + 2 after each line. Folded lines are not joined: a continuation
        // stays an entry of its own, with its leading space.
        std::vector<std::string> out;
        auto text = this->text(name);
        size_t start = 0;
        while (start < text.size()) {
            auto end = text.find("\r\n", start);
            auto line = text.substr(start, end - start);
            if (line.starts_with("DTSTAMP:"))
                line = "DTSTAMP:*";
            // "UID:" plus a hyphenated UUID is 4 + 36 = 40 characters, the form of an alarm UID.
            // Event ids have no hyphens and are shorter, so their lines stay and can be compared
            // with the stored id.
            if (line.starts_with("UID:") && line.size() == 40)
                line = "UID:*";
            out.push_back(line);
            start = end + 2;
        }
        return out;
    }

private:
    SessionFixture& m_s;
    TempDir m_dir;
};

// Returns what the script prints on its standard output, which the round-trip test parses as JSON.
// It needs the system's python3 with the icalendar package installed.
std::string run_independent_reader(std::filesystem::path const& file) {
    auto command = "/usr/bin/python3 " + kalora_fixture("read_with_icalendar.py").string() + " " + file.string();
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened gives an empty string, which the caller's JSON parser then
    // rejects with an exception, so the test still fails.
    if (!pipe)
        return out;
    char buffer[4096];
    // Reading goes on until fread returns 0, the end of the output. pclose comes after that, so
    // the script is not left blocked on a full pipe while we wait for it to end.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // pclose gives the wait status, which is 0 only after a normal exit with code 0. What was read
    // is added to the failure message.
    EXPECT_EQ(pclose(pipe), 0) << out;
    return out;
}

} // namespace

TEST(KaloraExport, AnEmptyCalendarIsTheFiveHeaderLines) {
    SessionFixture s;
    Exporter out(s);
    std::string expected = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//VARELIX//KALORA V1 (Desktop)//FR\r\n"
                           "CALSCALE:GREGORIAN\r\nEND:VCALENDAR\r\n";
    // The size reported is compared with the length of the expected text, so it has to count bytes
    // as written, both characters of each CR LF included.
    auto report = out.ok();
    EXPECT_EQ(report,
              json({{"count_exported", 0}, {"file_size_bytes", expected.size()}, {"file_path", out.path().string()}}));
    EXPECT_EQ(out.text(), expected);
    // With nobody logged in, an empty path still gets its own message and not one about the
    // session, which fixes the order of the two checks.
    s.logout();
    EXPECT_EQ(s.error("cmd_kalora_export_ical", {{"outputPath", ""}}),
              json({{"kind", "InvalidInput"}, {"message", "empty output_path"}}));
}

// Three events cover the forms a VEVENT can take here: a timed one with nearly every field set, an
// all-day one with a reminder of zero, and an all-day one with no length and no reminder.
TEST(KaloraExport, EventsAreWrittenPropertyByPropertyInNameOrder) {
    SessionFixture s;
    Exporter out(s);
    // The description holds the three kinds of line break, and each must come out as one escaped
    // \n. The extra 123 is less than a second and is lost in DTSTART. The rule is given with outer
    // spaces, which are trimmed, and the exceptions out of date order, which EXDATE keeps.
    auto timed = create_event(s, {{"title", "Bilan, phase 1; revue"},
                                  {"description", "ligne 1\nligne 2\r\nligne 3\rfin \\ ok"},
                                  {"location", "Salle 4"},
                                  {"starts_at", utc("2024-01-15T09:00Z") + 123},
                                  {"recurrence_rule", " FREQ=WEEKLY;BYDAY=MO "},
                                  {"recurrence_exceptions", "[" + std::to_string(utc("2024-01-29T09:00Z")) + "," +
                                                                std::to_string(utc("2024-01-22T09:00Z")) + "]"},
                                  {"reminder_minutes", 15},
                                  {"color_id", 3},
                                  {"color_hex", "#123456"},
                                  {"metadata", "{}"}});
    // The end of an all-day event is exclusive: the 20th alone ends on the 21st. A reminder of 0
    // is a real reminder and must give an alarm, so it may not be treated as an absent one.
    auto all_day = create_event(s, {{"title", "Congé"},
                                    {"starts_at", utc("2024-01-20T00:00Z")},
                                    {"ends_at", utc("2024-01-21T00:00Z")},
                                    {"all_day", true},
                                    {"reminder_minutes", 0}});
    // Start and end are the same midnight. DTEND is written with the same date as DTSTART and is
    // not moved to the next day. With no reminder set there is no VALARM block.
    auto instant = create_event(s, {{"title", "Jalon"},
                                    {"starts_at", utc("2024-01-25T00:00Z")},
                                    {"ends_at", utc("2024-01-25T00:00Z")},
                                    {"all_day", true}});
    auto report = out.ok();
    EXPECT_EQ(report["count_exported"], 3);
    EXPECT_EQ(report["file_size_bytes"], out.text().size());
    // After DTSTAMP the properties follow in name order, then the alarm. The reminder is written
    // in seconds, 15 minutes being 15 * 60 = 900, hence -PT900S. Commas and semicolons are escaped
    // in texts but not in RRULE, where they are syntax. The colour's hex value and the metadata
    // have no line at all.
    EXPECT_EQ(out.lines(), (std::vector<std::string>{"BEGIN:VCALENDAR",
                                                     "VERSION:2.0",
                                                     "PRODID:-//VARELIX//KALORA V1 (Desktop)//FR",
                                                     "CALSCALE:GREGORIAN",
                                                     "BEGIN:VEVENT",
                                                     "DTSTAMP:*",
                                                     "DESCRIPTION:ligne 1\\nligne 2\\nligne 3\\nfin \\\\ ok",
                                                     "DTEND:20240115T100000Z",
                                                     "DTSTART:20240115T090000Z",
                                                     "EXDATE:20240129T090000Z,20240122T090000Z",
                                                     "LOCATION:Salle 4",
                                                     "RRULE:FREQ=WEEKLY;BYDAY=MO",
                                                     "SUMMARY:Bilan\\, phase 1\\; revue",
                                                     "UID:" + timed["id"].get<std::string>(),
                                                     "X-VARELIX-COLOR-ID:3",
                                                     "BEGIN:VALARM",
                                                     "DTSTAMP:*",
                                                     "ACTION:DISPLAY",
                                                     "DESCRIPTION:Bilan\\, phase 1\\; revue",
                                                     "TRIGGER;RELATED=START:-PT900S",
                                                     "UID:*",
                                                     "END:VALARM",
                                                     "END:VEVENT",
                                                     "BEGIN:VEVENT",
                                                     "DTSTAMP:*",
                                                     "DTEND;VALUE=DATE:20240121",
                                                     "DTSTART;VALUE=DATE:20240120",
                                                     "SUMMARY:Congé",
                                                     "UID:" + all_day["id"].get<std::string>(),
                                                     "BEGIN:VALARM",
                                                     "DTSTAMP:*",
                                                     "ACTION:DISPLAY",
                                                     "DESCRIPTION:Congé",
                                                     "TRIGGER;RELATED=START:P0D",
                                                     "UID:*",
                                                     "END:VALARM",
                                                     "END:VEVENT",
                                                     "BEGIN:VEVENT",
                                                     "DTSTAMP:*",
                                                     "DTEND;VALUE=DATE:20240125",
                                                     "DTSTART;VALUE=DATE:20240125",
                                                     "SUMMARY:Jalon",
                                                     "UID:" + instant["id"].get<std::string>(),
                                                     "END:VEVENT",
                                                     "END:VCALENDAR"}));
    EXPECT_EQ(out.text().find('\r', 0), out.text().find("\r\n"));
    // A random (version 4) UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
    // lines() masks these UIDs by their length alone, so their form is checked here.
    std::regex alarm_uid("UID:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\r\n");
    EXPECT_TRUE(std::regex_search(out.text(), alarm_uid));
}

// The description ends with a line reading BEGIN:VEVENT. The count must still be 1, so it cannot
// come from searching the written text for that marker.
TEST(KaloraExport, LongValuesAreFoldedWithoutSplittingCharactersAndCountIsOfEvents) {
    SessionFixture s;
    Exporter out(s);
    std::string description;
    // One round is 2 + 3 + 1 = 6 bytes, so 40 rounds give 240 bytes, and a fold made at a fixed
    // byte could land inside a character.
    for (int i = 0; i < 40; ++i)
        description += "é€x";
    description += "\nBEGIN:VEVENT";
    create_event(s, {{"description", description}});
    auto report = out.ok();
    EXPECT_EQ(report["count_exported"], 1);
    auto text = out.text();
    size_t start = 0;
    int continuation_lines = 0;
    while (start < text.size()) {
        auto end = text.find("\r\n", start);
        auto line = text.substr(start, end - start);
        // The limit of 75 is in bytes and leaves out the CR LF.
        EXPECT_LE(line.size(), 75u) << line;
        continuation_lines += line.starts_with(" ");
        if (!line.empty()) {
            // In UTF-8 the later bytes of a character have the form 10xxxxxx, so masking with 0xC0
            // gives 0x80. For é, stored as C3 A9, a fold between the two bytes would start the
            // next line with A9, and A9 & C0 is 80. The space that marks a continuation is skipped
            // first.
            EXPECT_NE(static_cast<unsigned char>(line[line.starts_with(" ") ? 1 : 0]) & 0xC0, 0x80) << line;
        }
        start = end + 2;
    }
    // The property takes 12 bytes of name and colon, 240 of text and 14 for the escaped last line,
    // 266 in all. One line of 75 and two continuations of 74 hold 223, so at least three
    // continuations are needed.
    EXPECT_GE(continuation_lines, 3);

    // A second session has none of the events, so the import stores the event instead of reporting
    // a conflict. Unfolding and unescaping must give back the same text, line break included.
    SessionFixture other;
    auto imported = other.ok("cmd_kalora_import_ical", {{"inputPath", granted(other, out.path())}});
    EXPECT_EQ(imported["count_imported"], 1);
    auto events = other.ok("cmd_kalora_list_events", {{"range", {{"from", 0}, {"to", utc("2030-01-01T00:00Z")}}}});
    EXPECT_EQ(events[0]["event"]["description"], description);
}

// The range is that of one week in January 2024. An event is chosen when it has an occurrence
// there, but it is written as stored, from its first start.
TEST(KaloraExport, RangeSelectsSeriesWholeAndSkipsTheTrash) {
    SessionFixture s;
    Exporter out(s);
    // The series starts on a Monday a year before the range and has no end, so it has an
    // occurrence on Monday 15 January 2024. DTSTART below must still be the date in 2023.
    create_event(s, {{"title", "weekly"},
                     {"starts_at", utc("2023-01-02T09:00Z")},
                     {"ends_at", utc("2023-01-02T10:00Z")},
                     {"recurrence_rule", "FREQ=WEEKLY"}});
    create_event(
        s, {{"title", "outside"}, {"starts_at", utc("2024-06-01T09:00Z")}, {"ends_at", utc("2024-06-01T10:00Z")}});
    auto trashed = create_event(s, {{"title", "trashed"}});
    // Deleting with the scope "all" puts the whole event in the trash, and the count of 1 below
    // must leave it out.
    s.ok("cmd_kalora_delete_event", {{"id", trashed["id"]}, {"scope", "all"}});
    auto report = out.ok({{"from", utc("2024-01-15T00:00Z")}, {"to", utc("2024-01-22T00:00Z")}});
    EXPECT_EQ(report["count_exported"], 1);
    EXPECT_NE(out.text().find("SUMMARY:weekly"), std::string::npos);
    EXPECT_NE(out.text().find("DTSTART:20230102T090000Z"), std::string::npos);
    // Equal bounds are refused as an error and do not count as an empty range.
    EXPECT_EQ(
        s.error("cmd_kalora_export_ical", {{"range", {{"from", 5}, {"to", 5}}}, {"outputPath", out.path().string()}}),
        json({{"kind", "InvalidInput"}, {"message", "EventRange.to must be > from"}}));
}

TEST(KaloraExport, WritesOnlyWhereItMayAndNeverLeavesAHalfFile) {
    SessionFixture s;
    Exporter out(s);
    create_event(s);
    // The export does not create missing folders. The failure is of kind Internal, as the path
    // itself is well formed, and only the start of the message is compared because the system's
    // own text follows.
    auto missing_folder = out.path("absent") / "out.ics";
    auto failed = s.error("cmd_kalora_export_ical", {{"outputPath", missing_folder.string()}});
    EXPECT_EQ(failed["kind"], "Internal");
    EXPECT_TRUE(failed["message"].get<std::string>().starts_with("write " + missing_folder.string() + ": ")) << failed;

    // One path is new and the other is the live database. Both are refused by the folder they are
    // in, whether or not a file is already there.
    for (auto const& refused : {s.data_dir() / "export.ics", s.db_path()}) {
        auto error = s.error("cmd_kalora_export_ical", {{"outputPath", refused.string()}});
        EXPECT_EQ(error, json({{"kind", "InvalidInput"},
                               {"message", "output_path inside the program's own folder: " + refused.string()}}));
    }
    EXPECT_FALSE(std::filesystem::exists(s.data_dir() / "export.ics"));
    auto conn = s.conn();
    // A query on the events table still succeeds, so the refused export did not overwrite the
    // database.
    EXPECT_TRUE(conn.query_one("SELECT count(*) FROM kalora_events"));

    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the export replaces it.
    std::ofstream(out.path("keep.ics")) << "previous content";
    out.ok(nullptr, "keep.ics");
    EXPECT_TRUE(out.text("keep.ics").starts_with("BEGIN:VCALENDAR\r\n"));
    // The folder may hold keep.ics and nothing else, since the earlier exports of this test were
    // refused or failed.
    int entries = 0;
    for (auto const& entry : std::filesystem::directory_iterator(out.path("").parent_path()))
        entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1); // no temporary file left beside it
}

TEST(KaloraExport, RelativeNulAndSpecialDestinationsAreRefused) {
    SessionFixture s;
    Exporter out(s);
    create_event(s);
    // Opening a FIFO for writing waits until a reader opens it, so the command has to look at the
    // type of the path before it opens it, or this test would hang.
    auto pipe = out.path("pipe.ics");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(out.path("folder.ics"));
    // Another name of the live database, made outside the data folder.
    std::filesystem::create_hard_link(s.db_path(), out.path("db.ics"));
    struct Case {
        std::string path;
        std::string message;
    };
    // The NUL is added as a string of one character because a literal would end there. The last
    // case lies outside the data folder by name, yet gets the same message as a path inside it, so
    // the file itself has to be recognised and not only its path.
    std::vector<Case> const cases = {
        {"relative.ics", "output_path must be absolute: relative.ics"},
        {out.path("cut").string() + std::string(1, '\0') + ".ics", "chemin invalide : caractère NUL"},
        {pipe.string(), "output_path is not a regular file: " + pipe.string()},
        {out.path("folder.ics").string(), "output_path is not a regular file: " + out.path("folder.ics").string()},
        {out.path("db.ics").string(), "output_path inside the program's own folder: " + out.path("db.ics").string()},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_kalora_export_ical", {{"outputPath", c.path}}),
                  json({{"kind", "InvalidInput"}, {"message", c.message}}))
            << c.path;
    // A relative path would have been resolved against the working directory of the test.
    EXPECT_FALSE(std::filesystem::exists("relative.ics"));
    // System calls end a path at its NUL, so "cut" is the file that would have appeared.
    EXPECT_FALSE(std::filesystem::exists(out.path("cut")));
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
    // The database still has its two names. Replacing db.ics by a rename would have brought the
    // count down to 1.
    EXPECT_EQ(std::filesystem::hard_link_count(s.db_path()), 2u);
}

TEST(KaloraExport, RoundTripThroughOurImportAndAnIndependentReader) {
    SessionFixture s;
    Exporter out(s);
    // The values are ones a round trip could change: an empty description, which must not become
    // null, separators in the title, a line break in the location and a start with a fraction of a
    // second.
    auto series = create_event(s, {{"title", "Revue; hebdo, équipe"},
                                   {"description", ""},
                                   {"location", "Bureau\nétage 2"},
                                   {"starts_at", utc("2024-01-15T09:00Z") + 456},
                                   {"ends_at", utc("2024-01-15T10:30Z")},
                                   {"recurrence_rule", "FREQ=WEEKLY;BYDAY=MO,TH"},
                                   {"recurrence_exceptions", "[" + std::to_string(utc("2024-01-22T09:00Z")) + "]"},
                                   {"reminder_minutes", 1440},
                                   {"color_id", 6},
                                   {"color_hex", "#abcdef"}});
    auto holiday = create_event(s, {{"title", "Férié"},
                                    {"starts_at", utc("2024-05-01T00:00Z")},
                                    {"ends_at", utc("2024-05-02T00:00Z")},
                                    {"all_day", true}});
    out.ok();

    SessionFixture other;
    EXPECT_EQ(other.ok("cmd_kalora_import_ical", {{"inputPath", granted(other, out.path())}})["count_imported"], 2);
    // The exported UID is the event's id, and the import derives the same id from it, so the event
    // can be looked up by its old id in the new session.
    auto back = other.ok("cmd_kalora_get_event", {{"id", series["id"]}});
    // starts_at and color_hex are left out of the list because they do not survive: the fraction
    // of a second is dropped, and the hex colour is not exported. Both are checked below.
    for (auto const* key : {"title", "description", "location", "ends_at", "recurrence_rule", "recurrence_exceptions",
                            "reminder_minutes", "color_id", "all_day"})
        EXPECT_EQ(back[key], series[key]) << key;
    EXPECT_EQ(back["starts_at"], utc("2024-01-15T09:00Z"));
    EXPECT_TRUE(back["color_hex"].is_null());
    auto holiday_back = other.ok("cmd_kalora_get_event", {{"id", holiday["id"]}});
    for (auto const* key : {"title", "starts_at", "ends_at", "all_day", "reminder_minutes"})
        EXPECT_EQ(holiday_back[key], holiday[key]) << key;
    // Into the same calendar every event is a conflict.
    EXPECT_EQ(s.ok("cmd_kalora_import_ical", {{"inputPath", granted(s, out.path())}})["count_conflicts"], 2);

    // The reader gives the events in the order of the file, the series first. Having a second
    // parser matters because an error made alike in our export and import would cancel out in the
    // round trip above.
    auto read = nlohmann::json::parse(run_independent_reader(out.path()));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]["uid"], series["id"]);
    EXPECT_EQ(read[0]["summary"], "Revue; hebdo, équipe");
    EXPECT_EQ(read[0]["description"], "");
    EXPECT_EQ(read[0]["location"], "Bureau\nétage 2");
    EXPECT_EQ(read[0]["starts_at"], utc("2024-01-15T09:00Z"));
    EXPECT_EQ(read[0]["ends_at"], utc("2024-01-15T10:30Z"));
    EXPECT_EQ(read[0]["all_day"], false);
    EXPECT_EQ(read[0]["rrule"], "FREQ=WEEKLY;BYDAY=MO,TH");
    EXPECT_EQ(read[0]["exdates"], nlohmann::json::array({utc("2024-01-22T09:00Z")}));
    // 1440 minutes are 1440 * 60 = 86400 seconds, negative because the alarm comes before the
    // start.
    EXPECT_EQ(read[0]["alarm_seconds"], -86400);
    // The colour is a property private to this program, so the independent reader gives it as text
    // and not as a number.
    EXPECT_EQ(read[0]["color_id"], "6");
    EXPECT_EQ(read[1]["uid"], holiday["id"]);
    EXPECT_EQ(read[1]["all_day"], true);
    EXPECT_EQ(read[1]["starts_at"], utc("2024-05-01T00:00Z"));
    EXPECT_EQ(read[1]["ends_at"], utc("2024-05-02T00:00Z"));
    EXPECT_TRUE(read[1]["alarm_seconds"].is_null());
}
