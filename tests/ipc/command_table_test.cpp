// The generated command table: exact lookup (names that are prefixes of others included),
// and the list's modes and states against the figures the table must have.
#include "ipc/command_table.h"
#include "ipc/shell_texts.h"

#include "support/call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using namespace varelix;

namespace {

std::span<CommandEntry const> table() { return generated_command_entries(); }

} // namespace

TEST(CommandTable, HoldsTheCommandsOnceEachInByteOrder) {
    // ASSERT stops the test on a wrong count. Adding or removing a command means changing this
    // number and the figures of the next test together.
    ASSERT_EQ(table().size(), 243u);
    // Strictly less between neighbours proves two things at once: the order is right and no name
    // occurs twice. Starting at 1 keeps the index i - 1 in range.
    for (std::size_t i = 1; i < table().size(); ++i)
        EXPECT_LT(table()[i - 1].name, table()[i].name) << table()[i].name;
}

TEST(CommandTable, ModesStatesAndModulesMatchTheFigures) {
    // Counting with ++ creates a missing key at zero. A state that nobody expected therefore shows
    // up as an extra key and fails the comparison of the whole map.
    std::map<ExecutionMode, int> modes;
    std::map<std::string, int> states;
    std::map<std::string, int> modules;
    // These words cannot be found by cutting a name at its underscores, since plan_action contains
    // one itself. Hence the fixed list and the prefix test.
    char const* const module_words[] = {"plan_action", "tabrio",  "scriva",  "foldane", "notella", "deckaro", "kalora",
                                        "mindra",      "auth",    "bi",      "app",     "postiva", "storage", "mcp",
                                        "backup",      "pdf",     "db",      "lineage", "fs",      "help"};
    for (auto const& entry : table()) {
        ++modes[entry.mode];
        std::string list(entry.states);
        // Walks a comma-separated list of key:Type items. For "a:X,b:Y" the first pass takes 0 to
        // 3 and counts X, the second starts at 4 and counts Y, then start is 8 and the loop ends.
        // An empty list never enters it.
        for (std::size_t start = 0; start < list.size();) {
            // The last item has no comma after it, so find returns npos; min turns that into the
            // end of the list.
            auto end = std::min(list.find(',', start), list.size());
            auto item = list.substr(start, end - start);
            // Keeps what follows the colon. For an item without one, npos + 1 wraps to 0 and the
            // whole item is counted.
            ++states[item.substr(item.find(':') + 1)];
            start = end + 1;
        }
        // The trailing underscore makes the word match as a whole, and break counts an entry under
        // one module at most. An entry that fits no word is not counted, which the totals below
        // would reveal.
        for (std::string word : module_words)
            if (entry.name.starts_with("cmd_" + word + "_")) {
                ++modules[word];
                break;
            }
    }
    // The three figures add up to 243, the size of the table, so no entry has a mode outside these
    // three.
    EXPECT_EQ(modes[ExecutionMode::MainThread], 12);
    EXPECT_EQ(modes[ExecutionMode::Task], 11);
    EXPECT_EQ(modes[ExecutionMode::TaskAndJob], 220);
    // The backup restore also fills the tenant holder, as a login does, and the two folder
    // watch commands and the Markdown folder read check for a session: 216 + 1 + 3.
    EXPECT_EQ(states, (std::map<std::string, int>{{"TenantContextHolder", 220},
                                                  {"AuthState", 14},
                                                  {"StorageState", 14},
                                                  {"FileServices", 3},
                                                  {"McpState", 5},
                                                  {"PortableMode", 2},
                                                  {"FoldaneWatcher", 2},
                                                  {"OpenedFiles", 1},
                                                  {"QuitGate", 1},
                                                  {"window", 1}}));
    // These counts also add up to 243: every command belongs to one of the listed modules.
    EXPECT_EQ(modules, (std::map<std::string, int>{{"tabrio", 42}, {"scriva", 36}, {"foldane", 29}, {"notella", 24},
                                                   {"plan_action", 20}, {"deckaro", 17}, {"kalora", 10},
                                                   {"mindra", 10}, {"auth", 9}, {"bi", 8}, {"app", 7},
                                                   {"postiva", 7}, {"storage", 6}, {"mcp", 4}, {"backup", 4},
                                                   {"pdf", 3}, {"db", 2}, {"lineage", 2}, {"fs", 2}, {"help", 1}}));
}

TEST(CommandTable, NamesThatArePrefixesOfOthersReachTheirOwnEntry) {
    // Shorter names stand here beside the longer ones that begin with them. A lookup that settled
    // for a matching prefix could return the neighbour instead.
    char const* const names[] = {
        "cmd_deckaro_create_deck", "cmd_deckaro_create_deck_snapshot", "cmd_deckaro_delete_deck",
        "cmd_deckaro_delete_deck_snapshot", "cmd_foldane_resolve_folder_color", "cmd_foldane_resolve_folder_colors",
        "cmd_notella_list_notes", "cmd_notella_list_notes_linking_artefact", "cmd_plan_action_list_actions",
        "cmd_plan_action_list_actions_by_source", "cmd_plan_action_list_sources_for_action",
        "cmd_plan_action_list_sources_for_actions", "cmd_postiva_fetch", "cmd_postiva_fetch_body",
        "cmd_tabrio_delete_sheet", "cmd_tabrio_delete_sheet_setting", "cmd_tabrio_delete_spreadsheet",
        "cmd_tabrio_delete_spreadsheet_setting", "cmd_tabrio_get_spreadsheet", "cmd_tabrio_get_spreadsheet_settings",
        "cmd_tabrio_set_cell", "cmd_tabrio_set_cell_metadata", "cmd_tabrio_set_cells_batch",
        "cmd_tabrio_set_sheet_color", "cmd_tabrio_set_sheet_color_hex"};
    for (std::string_view name : names) {
        auto const* entry = find_command(table(), name);
        // Must stay an ASSERT, because the next line reads through the pointer.
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->name, name);
    }
}

TEST(CommandTable, NearMissesAreUnknown) {
    // The explicit length of 14 keeps the NUL after the 13 visible characters. Without it the
    // string would end at the NUL and be the real command name.
    std::string const with_nul("cmd_help_open\0", 14);
    for (std::string_view name : {std::string_view("cmd_Storage_get_info"), std::string_view("CMD_HELP_OPEN"),
                                  std::string_view("cmd_help_open "), std::string_view(" cmd_help_open"),
                                  std::string_view("cmd_help_ope"), std::string_view("cmd_tabrio_set_cel"),
                                  std::string_view("cmd_"), std::string_view(""), std::string_view(with_nul),
                                  std::string_view("zzz")})
        EXPECT_EQ(find_command(table(), name), nullptr) << name;
}

TEST(CommandTable, UnknownNamesAreLeftToTheShellAndTheHelpWindowIsRefusedFirst) {
    App app;
    struct Case {
        // The refusal depends on the exact label: "Aide" and "aide " are treated like any other
        // window, and only "aide" is refused. That holds for known and unknown commands alike.
        char const* label;
        char const* command;
        InvokeOutcome::Kind want;
    } const cases[] = {
        {"main", "cmd_Storage_get_info", InvokeOutcome::Kind::NotFound},
        {"Aide", "cmd_unknown", InvokeOutcome::Kind::NotFound},
        {"aide ", "cmd_unknown", InvokeOutcome::Kind::NotFound},
        {"aide", "cmd_unknown", InvokeOutcome::Kind::Error},
        {"aide", "cmd_app_ready_to_quit", InvokeOutcome::Kind::Error},
        {"aide", "cmd_help_open", InvokeOutcome::Kind::Error},
    };
    for (auto const& c : cases) {
        auto outcome = varelix::testing::call_command(app, c.command, nlohmann::json::object(), c.label);
        // An empty optional means no answer came, so this has to be settled before the outcome is
        // read.
        ASSERT_TRUE(outcome) << c.command;
        EXPECT_EQ(outcome->kind, c.want) << c.label << " " << c.command;
        if (c.want == InvokeOutcome::Kind::Error)
            EXPECT_EQ(outcome->value, "commande refusée depuis la fenêtre d'aide");
        else
            EXPECT_TRUE(outcome->value.is_null());
    }
    // A NotFound outcome carries only null, as checked above; the wording for the page comes from
    // this separate function.
    EXPECT_EQ(ipc::command_not_found_text("cmd_Storage_get_info"), "Command cmd_Storage_get_info not found");
}

TEST(CommandTable, ACommandNotBuiltYetAnswersNonImplemente) {
    // A null function marks a command that is listed but not built. The test takes the first one
    // it finds and skips itself once there is none.
    auto todo = std::find_if(table().begin(), table().end(), [](auto const& entry) { return !entry.function; });
    if (todo == table().end())
        GTEST_SKIP() << "every command is built";
    // No state is registered, yet the answer is still the "non implémenté" error rather than one
    // about a missing state.
    App app;
    auto outcome = varelix::testing::call_command(app, todo->name, nlohmann::json::object());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, InvokeOutcome::Kind::Error);
    EXPECT_EQ(to_wire_text(outcome->value), R"({"kind":"Internal","message":"non implémenté"})");
}
