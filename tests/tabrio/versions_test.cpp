// Whole-workbook versions through their commands: what a payload holds and in which order,
// the automatic version's change test, the kinds and labels, the memo of a create, the
// list and the summaries.
#include "tabrio_factory.h"

#include "tabrio/versions/snapshot_payload.h"
#include "tabrio/versions/versions.h"

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;

namespace {

// Members of `extra` are merged into the input and replace one of the same name. A requestId does
// not belong there: it stands beside "input", so tests that need it build their own arguments.
json create_version(SessionFixture& s, std::string const& workbook, json extra = json::object()) {
    json input = {{"spreadsheet_id", workbook}};
    input.update(extra);
    return s.ok("cmd_tabrio_create_snapshot", {{"input", input}});
}

// The plain json type sorts members by name, so this is for looking at values. A check of member
// order has to parse the text as `ordered`.
json payload_of(json const& version) { return json::parse(version["payload_json"].get<std::string>()); }

// Counts the rows of every workbook in the table itself, so it also sees a version that the list
// command would not show.
int64_t versions_in_table(SessionFixture& s) {
    return count_where(s, "SELECT COUNT(*) FROM tabrio_spreadsheet_snapshots");
}

} // namespace

TEST(TabrioVersions, PayloadHoldsTheWholeWorkbookInTabThenRowThenColumnOrder) {
    SessionFixture s;
    auto book = make_workbook(s, "Comptes");
    auto second = add_sheet(s, book.id, "Deux");
    // The second sheet is filled first and A2 is written before B1, so the order expected below
    // cannot come from the order of writing.
    put_cells(s, second, {{0, 0, "premier de la deuxième"}});
    put_cells(s, book.first_sheet, {{1, 0, "A2"}, {0, 1, "B1"}});
    s.ok("cmd_tabrio_set_cell_metadata",
         {{"metadata", {{"sheet_id", book.first_sheet}, {"row", 3}, {"col", 3}, {"font_weight", "bold"}}}});
    s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", second}, {"key", "merges"}, {"valueJson", "[1,2]"}});
    s.ok("cmd_tabrio_set_spreadsheet_setting",
         {{"spreadsheetId", book.id}, {"key", "python_script"}, {"valueJson", "\"print(1)\""}});

    auto version = create_version(s, book.id);
    auto stored = version["payload_json"].get<std::string>();
    // Nothing written above contains a colon followed by a space, so finding one would mean the
    // payload was stored with spacing.
    EXPECT_EQ(stored.find(": "), std::string::npos);
    auto payload = payload_of(version);
    EXPECT_EQ(keys_of(ordered::parse(stored)),
              (std::vector<std::string>{"spreadsheet", "sheets", "cells", "cell_metadata", "sheet_settings",
                                        "spreadsheet_settings"}));
    std::vector<std::string> values;
    for (auto const& cell : payload["cells"])
        values.push_back(cell["value"]);
    // B1 is (0, 1) and A2 is (1, 0), so the row decides before the column, and the first sheet's
    // cells come before the second's even though they were written later.
    EXPECT_EQ(values, (std::vector<std::string>{"B1", "A2", "premier de la deuxième"}));
    // The value stays the text it was stored as, "[1,2]", and is not opened into a JSON array.
    // Comparing the whole record also fixes that it has exactly these three members.
    EXPECT_EQ(payload["sheet_settings"][0], (json{{"sheet_id", second}, {"key", "merges"}, {"value_json", "[1,2]"}}));
    EXPECT_EQ(payload["spreadsheet_settings"][0]["value_json"], "\"print(1)\"");
    EXPECT_EQ(payload["cell_metadata"].size(), 1u);
    EXPECT_EQ(version["name"], "Comptes");
    // The helper is used here to read one integer column, not to count.
    auto opened = count_where(s, "SELECT last_opened_at FROM tabrio_spreadsheets WHERE id = '" + book.id + "'");
    EXPECT_EQ(payload["spreadsheet"]["last_opened_at"], opened);
    EXPECT_EQ(
        keys_of(s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", book.id}})[0]),
        (std::vector<std::string>{"id", "spreadsheet_id", "name", "payload_json", "label", "snapshot_at", "kind"}));
}

TEST(TabrioVersions, AutomaticVersionOnlyWhenContentChanged) {
    SessionFixture s;
    auto book = make_workbook(s);
    // There is no earlier version to compare with, so the first automatic one is stored.
    auto first = s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}});
    EXPECT_EQ(first["kind"], "auto");
    EXPECT_TRUE(first["label"].is_null());

    // The workbook record alone (name, opening stamp) is not a change; a variant counts as
    // the newest version like any other.
    s.ok("cmd_tabrio_update_spreadsheet", {{"id", book.id}, {"patch", {{"name", "Renommé"}}}});
    // A null answer is how the command says that nothing changed and no version was stored.
    EXPECT_TRUE(s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}}).is_null());
    create_version(s, book.id, {{"kind", "variant"}});
    EXPECT_TRUE(s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}}).is_null());

    put_cells(s, book.first_sheet, {{0, 0, "x"}});
    EXPECT_EQ(s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}})["kind"], "auto");

    // The same content written otherwise (members reordered, white space) is no change.
    auto conn = s.conn();
    // Parsing into plain json sorts the members and dump(1) adds line breaks and indents, so every
    // stored text changes while its value stays the same. The next automatic version must
    // therefore compare values, not bytes.
    auto stored = conn.query("SELECT id, payload_json FROM tabrio_spreadsheet_snapshots");
    ASSERT_TRUE(stored);
    for (auto const& row : *stored)
        ASSERT_TRUE(conn.execute(
            "UPDATE tabrio_spreadsheet_snapshots SET payload_json = :p WHERE id = :id",
            {{":p", json::parse(row.get<std::string>(1).value()).dump(1)}, {":id", row.get<std::string>(0).value()}}));
    EXPECT_TRUE(s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}}).is_null());

    // A newest payload that is not a JSON object counts as changed.
    ASSERT_TRUE(
        conn.execute("UPDATE tabrio_spreadsheet_snapshots SET payload_json = '[]', snapshot_at = 9000000000000000"));
    // The update above gave every row the same array payload and the same late time, so whichever
    // row is taken as the newest, its payload is not an object.
    EXPECT_FALSE(s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}}).is_null());
}

// A page that only needs the versions' times asks for them without their payloads.
TEST(TabrioVersions, VersionsCanBeAnsweredWithoutTheirPayloads) {
    SessionFixture s;
    auto book = make_workbook(s);
    put_cells(s, book.first_sheet, {{0, 0, "x"}});
    // The argument is singular here, where one version is answered, and plural for the list
    // command below.
    auto taken = s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}, {"withPayload", false}});
    auto head_keys = std::vector<std::string>{"id", "spreadsheet_id", "name", "label", "snapshot_at", "kind"};
    EXPECT_EQ(keys_of(taken), head_keys);
    create_version(s, book.id, {{"label", "Jalon"}});

    auto whole = s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", book.id}});
    auto heads = s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", book.id}, {"withPayloads", false}});
    ASSERT_EQ(heads.size(), 2u);
    for (size_t i = 0; i < heads.size(); ++i) {
        EXPECT_EQ(keys_of(heads[i]), head_keys);
        // Each short record must be the full one minus its payload, at the same position, so
        // leaving the payload out changes neither the order nor the other fields.
        auto expected = whole[i];
        expected.erase("payload_json");
        EXPECT_EQ(heads[i], expected);
    }
    // Which of the two versions comes first is left open; the one taken above only has to be among
    // them.
    EXPECT_TRUE(heads[0]["id"] == taken["id"] || heads[1]["id"] == taken["id"]);
    EXPECT_EQ(s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", book.id}, {"withPayloads", true}}), whole);
    // A value of the wrong type is refused with the argument's name, not read as true or false.
    EXPECT_EQ(s.error("cmd_tabrio_list_snapshots", {{"spreadsheetId", book.id}, {"withPayloads", "non"}}),
              "invalid args `withPayloads` for command `cmd_tabrio_list_snapshots`: invalid type: string \"non\", "
              "expected a boolean");
}

// The cells are written straight from the store's rows: the text is the one the records'
// writer gives for the same cells, whatever they hold.
TEST(TabrioVersions, PayloadCellsAreWrittenAsTheirRecordsWould) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto second = add_sheet(s, book.id, "Deux");
    auto conn = s.conn();
    // Inserting directly allows contents chosen for the writer: null values, a negative time, and
    // 9007199254740993, which is 2^53 + 1 and would lose its last digit if it passed through a
    // double.
    auto put = [&](std::string const& sheet, int64_t row, db::Value value, db::Value formatted, std::string type) {
        ASSERT_TRUE(conn.execute("INSERT INTO tabrio_cells (sheet_id, tenant_id, \"row\", col, value, formatted_value, "
                                 "data_type, created_at, updated_at) VALUES (:s, :thex, :r, 2, :v, :f, :t, -5, "
                                 "9007199254740993)",
                                 {{":s", sheet}, {":r", row}, {":v", value}, {":f", formatted}, {":t", type}}));
    };
    // The text mixes characters JSON must escape (quote, backslash, tab, a control byte) with
    // UTF-8 characters of two, three and four bytes.
    put(book.first_sheet, 0, "guillemet \" barre \\ tab\t fin\x01 é € 😀", "1,5 €", "text");
    // The largest 64-bit row is inserted before row 1 but must come third. Its null formatted
    // value and the empty one of row 1 have to stay distinct in the payload.
    put(book.first_sheet, 9223372036854775807, nullptr, nullptr, "number");
    put(book.first_sheet, 1, "=SUM(A1:A2)", "", "formula");
    put(second, 3, "", nullptr, "text");

    auto built = varelix::tabrio::build_snapshot_payload(conn, book.id);
    ASSERT_TRUE(built) << built.error().message;
    auto records = varelix::tabrio::read_snapshot_payload(built->payload_json);
    ASSERT_TRUE(records) << records.error();
    ASSERT_EQ(records->cells.size(), 4u);
    EXPECT_EQ(records->cells[2].row, 9223372036854775807);
    EXPECT_EQ(records->cells[3].sheet_id, second);
    // Reading the payload into records and writing them again must give the same bytes, which ties
    // the direct writer to the records' writer in escapes, nulls, numbers and member order.
    EXPECT_EQ(varelix::tabrio::write_snapshot_payload_json(*records).value(), built->payload_json);
}

// A stored text that is not UTF-8 is refused as the store's reader refuses it, and no
// version is written.
TEST(TabrioVersions, ACellThatIsNotUtf8RefusesTheVersion) {
    SessionFixture s;
    auto book = make_workbook(s);
    put_cells(s, book.first_sheet, {{0, 0, "a"}, {0, 1, "b"}});
    {
        // The block ends the test's hold on this connection before the commands run.
        auto conn = s.conn();
        // The bytes are 'A' and 0xFF, and 0xFF occurs nowhere in UTF-8. The cast keeps the value
        // typed as text, and the cell in column 0 stays readable, so one bad cell is enough to
        // refuse the whole version.
        ASSERT_TRUE(conn.execute("UPDATE tabrio_cells SET formatted_value = CAST(x'41ff' AS TEXT) WHERE col = 1"));
    }
    json const refused = {{"kind", "DatabaseError"},
                          {"message", "Invalid UTF-8 text at index: 4, name: formatted_value"}};
    EXPECT_EQ(s.error("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}}), refused);
    EXPECT_EQ(s.error("cmd_tabrio_create_snapshot", {{"input", {{"spreadsheet_id", book.id}}}}), refused);
    EXPECT_EQ(versions_in_table(s), 0);
}

TEST(TabrioVersions, CreateChecksLabelsKindsAndIds) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Creating accepts a label of 500 characters and keeps an empty one as "". Renaming is
    // stricter: it refuses more than 200 characters and turns a blank label into null.
    std::string long_label(500, 'l');
    EXPECT_EQ(create_version(s, book.id, {{"label", long_label}})["label"], long_label);
    EXPECT_EQ(create_version(s, book.id, {{"label", ""}})["label"], "");
    EXPECT_EQ(create_version(s, book.id)["kind"], "manual");

    EXPECT_EQ(s.error("cmd_tabrio_create_snapshot", {{"input", {{"spreadsheet_id", book.id}, {"kind", "Auto"}}}}),
              invalid("snapshot kind must be 'auto', 'manual' or 'variant', got 'Auto'"));
    // Both the id and the kind are wrong, and the answer names the id, so the id is checked first.
    EXPECT_EQ(s.error("cmd_tabrio_create_snapshot", {{"input", {{"spreadsheet_id", ""}, {"kind", "Auto"}}}}),
              invalid("empty spreadsheet_id"));
    EXPECT_EQ(s.error("cmd_tabrio_create_snapshot", {{"input", {{"spreadsheet_id", "inconnu"}}}}),
              not_found("inconnu"));
    EXPECT_EQ(s.error("cmd_tabrio_auto_snapshot", {{"spreadsheetId", ""}}), invalid("empty spreadsheet_id"));
    EXPECT_EQ(s.error("cmd_tabrio_list_snapshots", {{"spreadsheetId", ""}}), invalid("empty spreadsheet_id"));
    // Listing an unknown workbook answers an empty array, while creating a version for one is
    // refused as not found.
    EXPECT_EQ(s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", "inconnu"}}), ordered::array());
}

TEST(TabrioVersions, CreateWithTheSameRequestIdStoresOneVersion) {
    SessionFixture s;
    auto book = make_workbook(s);
    json args = {{"input", {{"spreadsheet_id", book.id}}}, {"requestId", "req-1"}};
    auto first = s.ok("cmd_tabrio_create_snapshot", args);
    // The repeat must answer the stored version itself, id and time included, and not a fresh one
    // with the same content.
    EXPECT_EQ(s.ok("cmd_tabrio_create_snapshot", args), first);
    EXPECT_EQ(versions_in_table(s), 1);

    // An id with a space is accepted but not remembered, so both calls store a version: 1 + 2 = 3.
    args["requestId"] = "avec espace";
    s.ok("cmd_tabrio_create_snapshot", args);
    s.ok("cmd_tabrio_create_snapshot", args);
    EXPECT_EQ(versions_in_table(s), 3);
}

TEST(TabrioVersions, SummariesCountKindsAndFollowTheWorkbook) {
    SessionFixture s;
    auto book = make_workbook(s);
    create_version(s, book.id, {{"label", "Jalon"}});
    create_version(s, book.id, {{"kind", "variant"}});
    // The content equals that of the version just stored, so this call adds nothing and two rows
    // remain.
    s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}});
    auto summaries = s.ok("cmd_tabrio_snapshot_summaries");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0]["spreadsheet_id"], book.id);
    // Two rows are stored but "versions" is 1: the variant is counted under "variants" alone,
    // while the labelled version counts both here and as a milestone.
    EXPECT_EQ(summaries[0]["versions"], 1);
    EXPECT_EQ(summaries[0]["milestones"], 1);
    EXPECT_EQ(summaries[0]["variants"], 1);
    EXPECT_EQ(summaries[0]["last_milestone"], "Jalon");

    // Once the workbook is deleted its versions are no longer listed, and it has no line in the
    // summaries.
    s.ok("cmd_tabrio_delete_spreadsheet", {{"id", book.id}});
    EXPECT_EQ(s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", book.id}}), ordered::array());
    EXPECT_EQ(s.ok("cmd_tabrio_snapshot_summaries"), ordered::array());
}

TEST(TabrioVersions, RenameNormalisesTheLabelAndDeleteIsQuiet) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto version = s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}});
    std::string id = version["id"];
    // Reads the version again at each call, so every check below sees what the rename stored and
    // not an earlier copy. Index 0 is enough because the workbook has a single version.
    auto stored = [&] { return s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", book.id}})[0]; };

    // Blanks alone are stored as no label, and the version stays automatic.
    s.ok("cmd_tabrio_rename_snapshot", {{"id", id}, {"label", "  "}});
    EXPECT_TRUE(stored()["label"].is_null());
    EXPECT_EQ(stored()["kind"], "auto");
    // A real label is trimmed, and it also turns the automatic version into a manual one.
    s.ok("cmd_tabrio_rename_snapshot", {{"id", id}, {"label", "  Avant l'envoi  "}});
    EXPECT_EQ(stored()["label"], "Avant l'envoi");
    EXPECT_EQ(stored()["kind"], "manual");
    s.ok("cmd_tabrio_rename_snapshot", {{"id", id}, {"label", std::string(100, 'e') + std::string(100, 'x')}});
    // The limit counts characters, not bytes: 200 times "é" is 400 bytes in UTF-8 and is accepted,
    // and one more character is refused.
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "é";
    s.ok("cmd_tabrio_rename_snapshot", {{"id", id}, {"label", accented}});
    EXPECT_EQ(s.error("cmd_tabrio_rename_snapshot", {{"id", id}, {"label", accented + "é"}}),
              invalid("snapshot label too long"));
    EXPECT_EQ(s.error("cmd_tabrio_rename_snapshot", {{"id", ""}, {"label", "x"}}), invalid("empty id"));
    EXPECT_EQ(s.error("cmd_tabrio_rename_snapshot", {{"id", "inconnu"}, {"label", "x"}}),
              not_found("snapshot inconnu"));

    s.ok("cmd_tabrio_delete_snapshot", {{"id", id}});
    // Deleting an id that is already gone succeeds, whereas renaming an unknown one is refused.
    s.ok("cmd_tabrio_delete_snapshot", {{"id", id}});
    EXPECT_EQ(versions_in_table(s), 0);
}

TEST(TabrioVersions, CommandsNeedASession) {
    SessionFixture s;
    s.logout();
    // The ids "x" belong to nothing, yet the answer is SessionRequired, so the session is checked
    // before anything is looked up.
    for (auto const& [command, args] : std::vector<std::pair<std::string, json>>{
             {"cmd_tabrio_auto_snapshot", {{"spreadsheetId", "x"}}},
             {"cmd_tabrio_restore_snapshot", {{"snapshotId", "x"}}},
             {"cmd_tabrio_duplicate_spreadsheet", {{"id", "x"}, {"name", "y"}}},
             {"cmd_tabrio_create_from_template", {{"templateId", "facture"}, {"spreadsheetName", "y"}}}})
        EXPECT_EQ(s.error(command, args)["kind"], "SessionRequired") << command;
}

// A version of many megabytes is stored with few pages cached: it is stored whole, and every
// connection of the pool keeps its own cache size afterwards, whether the version was stored
// or found unchanged.
TEST(TabrioVersions, ALargeVersionIsStoredWholeAndTheCacheSizeComesBack) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto cache_sizes = [&] {
        // The connections are kept until the function returns, so eight are out at the same time
        // and each reading comes from a different one. Released one by one, the same connection
        // could be read again and again.
        std::vector<db::TenantScopedConn> held;
        std::vector<int64_t> sizes;
        for (int i = 0; i < 8; ++i) {
            held.push_back(s.conn());
            auto size = held.back().connection().query("PRAGMA cache_size");
            EXPECT_TRUE(size && size->size() == 1);
            sizes.push_back(size->front().get<int64_t>(0).value());
        }
        return sizes;
    };
    auto const before = cache_sizes();
    std::vector<std::tuple<int64_t, int64_t, std::string>> cells;
    // 600 values of 30,000 bytes make 18,000,000 bytes. The letter changes with the row, so a
    // misplaced or repeated piece would show: row 599 holds 'b', since 599 % 26 is 1.
    for (int64_t row = 0; row < 600; ++row)
        cells.emplace_back(row, 0, std::string(30'000, static_cast<char>('a' + row % 26)));
    put_cells(s, book.first_sheet, cells);

    auto taken = s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}});
    auto const payload = taken["payload_json"].get<std::string>();
    // Guards the test itself: below this size the payload would not count as large, and the checks
    // after it would say nothing about that case.
    ASSERT_GE(payload.size(), varelix::tabrio::LARGE_PAYLOAD_BYTES);
    auto stored = s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", book.id}});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["payload_json"], payload);
    auto const written = payload_of(taken)["cells"];
    ASSERT_EQ(written.size(), cells.size());
    EXPECT_EQ(written[599]["value"], std::get<2>(cells[599]));
    EXPECT_EQ(cache_sizes(), before);
    // This is the unchanged case: nothing is stored, and the cache sizes are read once more to
    // show that this path restores them too.
    EXPECT_TRUE(s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}}).is_null());
    EXPECT_EQ(cache_sizes(), before);
}

// A large payload is written into its stored version piece by piece, cells and formatting
// from the store's rows: the stored text is the one the records' writer gives, a text to the
// last byte, and a change is still seen.
TEST(TabrioVersions, ALargeVersionWrittenInPlaceIsTheWholeText) {
    SessionFixture s;
    auto book = make_workbook(s);
    std::vector<std::tuple<int64_t, int64_t, std::string>> cells;
    // Each value ends in a quote, a backslash and a two-byte character, so escaping is needed at
    // the end of every long text. The last cell is row 899, column 899 % 3 = 2, which is the one
    // changed further down.
    for (int64_t row = 0; row < 900; ++row)
        cells.emplace_back(row, row % 3, std::string(20'000, static_cast<char>('a' + row % 26)) + "\"\\é");
    put_cells(s, book.first_sheet, cells);
    auto second_sheet = add_sheet(s, book.id, "Deux");
    auto format = [&](std::string const& sheet, int64_t row, std::string number_format) {
        s.ok("cmd_tabrio_set_cell_metadata",
             {{"metadata", {{"sheet_id", sheet}, {"row", row}, {"col", 1}, {"number_format", number_format}}}});
    };
    // The formats are set out of order, second sheet first and row 700 before row 3, so the order
    // expected below has to come from sheet and row.
    format(second_sheet, 0, "number");
    format(book.first_sheet, 700, "currency");
    format(book.first_sheet, 3, "percent");
    // Reads the versions from the table, oldest first. The type is checked as well, because SQLite
    // could also hold the same bytes as a blob.
    auto stored_texts = [&] {
        auto conn = s.conn();
        auto rows = conn.connection().query(
            "SELECT payload_json, typeof(payload_json) FROM tabrio_spreadsheet_snapshots ORDER BY snapshot_at");
        EXPECT_TRUE(rows);
        std::vector<std::string> out;
        for (auto const& row : *rows) {
            EXPECT_EQ(row.get<std::string>(1).value(), "text");
            out.push_back(row.get<std::string>(0).value());
        }
        return out;
    };

    // The answer leaves the payload out, so the text checked below comes from the table alone.
    auto first = s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}, {"withPayload", false}});
    EXPECT_FALSE(first.contains("payload_json"));
    auto texts = stored_texts();
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_GE(texts[0].size(), varelix::tabrio::LARGE_PAYLOAD_BYTES);
    auto records = varelix::tabrio::read_snapshot_payload(texts[0]);
    ASSERT_TRUE(records) << records.error();
    ASSERT_EQ(records->cells.size(), cells.size());
    EXPECT_EQ(records->cells.back().value, std::get<2>(cells.back()));
    ASSERT_TRUE(records->cell_metadata);
    std::vector<std::pair<int64_t, std::string>> formats;
    for (auto const& m : *records->cell_metadata)
        formats.emplace_back(m.row, m.number_format.value_or(""));
    // Rows 3 and 700 belong to the first sheet and row 0 to the second, so the sheet decides
    // before the row.
    EXPECT_EQ(formats, (std::vector<std::pair<int64_t, std::string>>{{3, "percent"}, {700, "currency"}, {0, "number"}}));
    EXPECT_EQ(varelix::tabrio::write_snapshot_payload_json(*records).value(), texts[0]);

    // Only the last cell differs, so the change lies behind some 18 million bytes of equal text,
    // and comparing just the start would miss it.
    put_cells(s, book.first_sheet, {{899, 2, "changé"}});
    auto second = s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}});
    ASSERT_FALSE(second.is_null());
    texts = stored_texts();
    ASSERT_EQ(texts.size(), 2u);
    // The large payload given in the answer must be the very text that was stored.
    EXPECT_EQ(second["payload_json"], texts[1]);
    EXPECT_EQ(payload_of(second)["cells"].back()["value"], "changé");
    EXPECT_TRUE(s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}}).is_null());

    // The first version comes back whole.
    s.ok("cmd_tabrio_restore_snapshot", {{"snapshotId", first["id"]}});
    auto restored = s.ok("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}});
    ASSERT_EQ(restored.size(), cells.size());
    // The last cell holds its first long value again and not "changé", and it is found under the
    // same sheet id as before the restore.
    EXPECT_EQ(restored.back()["value"], std::get<2>(cells.back()));
}
