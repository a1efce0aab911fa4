// The order in which commands of several modules check a call, where their rules state one:
// each case makes two or more checks fail at once and expects the one that comes first.
#include "support/session_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

ordered_json invalid(std::string const& message) { return {{"kind", "InvalidInput"}, {"message", message}}; }
ordered_json not_found(std::string const& message) { return {{"kind", "NotFound"}, {"message", message}}; }
ordered_json const session_required = {{"kind", "SessionRequired"}};

struct Case {
    char const* command;
    json args;
    ordered_json want;
};

} // namespace

TEST(OrderOfChecks, TheFirstRuleThatFailsAnswers) {
    SessionFixture s;
    std::string const audience_300(300, 'a');
    Case const cases[] = {
        // The name and the reference before the workbook id.
        {"cmd_tabrio_create_named_range",
         {{"input", {{"spreadsheet_id", ""}, {"name", " "}, {"range_ref", "A1"}}}},
         invalid("name must not be empty")},
        {"cmd_tabrio_create_named_range",
         {{"input", {{"spreadsheet_id", ""}, {"name", "Total"}, {"range_ref", ""}}}},
         invalid("range_ref must not be empty")},
        // The template before the name.
        {"cmd_tabrio_create_from_template", {{"templateId", "inconnu"}, {"spreadsheetName", " "}},
         not_found("template inconnu")},
        // The ids before the audience.
        {"cmd_lineage_record", {{"kind", "scriva"}, {"documentId", ""}, {"originId", "o"}, {"audience", audience_300}},
         invalid("empty document id")},
        // The text checks before the parent is looked up.
        {"cmd_plan_action_create_action", {{"input", {{"title", " "}, {"parent_id", "absent"}}}},
         invalid("title must not be empty")},
        // The alias rules before the note lookup.
        {"cmd_notella_add_alias", {{"noteId", "absent"}, {"alias", std::string(501, 'a')}}, invalid("alias too long (max 500)")},
        {"cmd_notella_add_alias", {{"noteId", ""}, {"alias", " "}}, invalid("empty note_id")},
        // The kind and the label before the deck id.
        {"cmd_deckaro_create_deck_snapshot", {{"input", {{"deck_id", ""}, {"kind", "brouillon"}}}},
         invalid("snapshot kind must be 'auto', 'manual' or 'variant', got 'brouillon'")},
        // The title before the times, the times before the colours.
        {"cmd_kalora_create_event",
         {{"input", {{"title", " "}, {"starts_at", 10}, {"ends_at", 0}, {"color_id", 9}}}},
         invalid("title must not be empty")},
        {"cmd_kalora_create_event",
         {{"input", {{"title", "t"}, {"starts_at", 10}, {"ends_at", 0}, {"color_id", 9}}}},
         invalid("ends_at must be >= starts_at")},
        // The label before the document, the document before the description.
        {"cmd_scriva_create_narrative_time",
         {{"input", {{"document_id", ""}, {"label", " "}, {"story_order", 1}, {"description", std::string(5001, 'd')}}}},
         invalid("label must not be empty")},
        {"cmd_scriva_create_narrative_time",
         {{"input", {{"document_id", ""}, {"label", "l"}, {"story_order", 1}, {"description", std::string(5001, 'd')}}}},
         invalid("document_id must not be empty")},
        // The id, then an empty patch, then the name before the definition.
        {"cmd_bi_update_dashboard", {{"id", ""}, {"patch", json::object()}}, invalid("identifiant vide")},
        {"cmd_bi_update_dashboard", {{"id", "absent"}, {"patch", json::object()}}, invalid("aucune modification demandée")},
        {"cmd_bi_update_dashboard", {{"id", "absent"}, {"patch", {{"name", " "}, {"definition_json", "{"}}}},
         invalid("le nom du tableau de bord est vide")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error(c.command, c.args), c.want) << c.command << " " << c.args.dump();

    // Without a session, only what needs no database comes before the session.
    s.logout();
    Case const closed[] = {
        {"cmd_scriva_list_entities", {{"filterType", "Location"}}, session_required},
        {"cmd_deckaro_create_deck_snapshot", {{"input", {{"deck_id", ""}, {"kind", "brouillon"}}}}, session_required},
        {"cmd_tabrio_create_named_range", {{"input", {{"spreadsheet_id", ""}, {"name", " "}, {"range_ref", "A1"}}}},
         session_required},
        {"cmd_notella_add_alias", {{"noteId", ""}, {"alias", " "}}, session_required},
        {"cmd_kalora_import_ical", {{"inputPath", ""}}, invalid("empty input_path")},
        {"cmd_foldane_scan_folder", {{"path", ""}}, invalid("empty path")},
    };
    for (auto const& c : closed)
        EXPECT_EQ(s.error(c.command, c.args), c.want) << c.command << " " << c.args.dump();
}
