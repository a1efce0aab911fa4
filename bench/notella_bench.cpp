// Linked-notes benchmarks through the dispatcher on a real encrypted database, each timed
// against its bare SQL or FTS5 statement run on the same data in the same iteration: the
// "baseline_ms" counter is the bare statement's time and "ratio" the command's time over it.
// Saving a note whose Markdown holds 200 wikilinks; backlinks and search over 50,000 notes;
// the two collection listings over 100,000 links.
#include "core/ids.h"
#include "db/tenant.h"
#include "support/session_fixture.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace varelix;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Must not become a multiple of 7: as it stands, multiplying by 7 modulo this count reaches each
// note exactly once, which keeps the links evenly spread.
constexpr int note_count = 50'000;

// Aborts on an error, naming the step that failed. The row count is not looked at, so a statement
// that succeeds but touches no row passes.
void check(std::expected<int64_t, AppError> const& done, char const* what) {
    if (!done) {
        fprintf(stderr, "%s: %s\n", what, done.error().message.c_str());
        std::abort();
    }
}

// 50,000 notes; note i links to notes i+1 and 7i (mod 50,000), which makes 100,000 resolved
// links; note 0 also has 200 dangling links written with its title; every note has one tag.
struct Collection {
    testing::SessionFixture session;
    // Indexed by note number: `ids[i]` belongs to the note titled "Note i".
    std::vector<std::string> ids;
};

// Built on first use and shared by the search, backlink and listing benchmarks, which only read
// it. A benchmark that writes needs a session of its own, or the row counts the others rely on
// would shift.
Collection& collection() {
    static Collection* built = [] {
        auto* c = new Collection();
        auto conn = c->session.conn();
        auto transaction = conn.transaction(db::TransactionKind::Immediate);
        // All the notes go in before any link, because links point forward too: note 0 needs the
        // id of note 1. Tags cycle through 100 names, so each is on 500 notes.
        for (int i = 0; i < note_count; ++i) {
            c->ids.push_back(new_id());
            std::string text = "Compte rendu " + std::to_string(i) + " : réunion du projet, budget et calendrier.";
            check(conn.execute(
                      "INSERT INTO notella_notes (id, tenant_id, title, content_md, content_text, created_at, "
                      "updated_at) VALUES (:id, :thex, :title, :text, :text, :t, :t)",
                      {{":id", c->ids.back()}, {":title", "Note " + std::to_string(i)}, {":text", text}, {":t", i}}),
                  "note");
            check(
                conn.execute("INSERT INTO notella_note_tags (id, tenant_id, note_id, tag, created_at) "
                             "VALUES (:id, :thex, :note, :tag, 0)",
                             {{":id", new_id()}, {":note", c->ids.back()}, {":tag", "tag" + std::to_string(i % 100)}}),
                "tag");
        }
        // A link without a target is stored with a NULL note id and keeps only the title, which is
        // what makes it dangling.
        auto link = [&](int source, std::optional<int> target, std::string const& title) {
            check(conn.execute(
                      "INSERT INTO notella_links (id, tenant_id, source_note_id, target_note_id, "
                      "target_title, context, created_at) VALUES (:id, :thex, :s, :t, :title, :ctx, :now)",
                      {{":id", new_id()},
                       {":s", c->ids[static_cast<size_t>(source)]},
                       {":t", target ? std::optional<std::string>(c->ids[static_cast<size_t>(*target)]) : std::nullopt},
                       {":title", title},
                       {":ctx", "… [[" + title + "]] …"},
                       {":now", source}}),
                  "link");
        };
        // Each note ends up as the target of exactly two links, and no note links twice to the
        // same one. Note 0 is reached from note 49,999 and, since 7 × 0 is 0, from itself.
        for (int i = 0; i < note_count; ++i) {
            link(i, (i + 1) % note_count, "Note " + std::to_string((i + 1) % note_count));
            link(i, (i * 7) % note_count, "Note " + std::to_string((i * 7) % note_count));
        }
        // Notes 1 to 200 refer to note 0 by a lower-case title, so finding these links takes a
        // comparison that ignores case.
        for (int i = 1; i <= 200; ++i)
            link(i, std::nullopt, "note 0");
        (void)transaction->commit();
        return c;
    }();
    return *built;
}

// Times `command` as the benchmark and `baseline` beside it in each iteration.
void against_baseline(benchmark::State& state, std::function<void()> const& command,
                      std::function<void()> const& baseline) {
    // Both totals are in seconds and are turned into an average and a ratio only after the loop.
    double command_seconds = 0, baseline_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        command();
        // One reading ends the command's span and starts the baseline's, so nothing falls between
        // them.
        auto middle = Clock::now();
        baseline();
        auto end = Clock::now();
        double spent = std::chrono::duration<double>(middle - start).count();
        // Only the command's time is reported as the iteration's. This needs `UseManualTime()` on
        // each registration; without it the library would time the whole body, baseline included.
        state.SetIterationTime(spent);
        command_seconds += spent;
        baseline_seconds += std::chrono::duration<double>(end - middle).count();
    }
    auto iterations = static_cast<double>(state.iterations());
    // With 10 iterations, a baseline total of 0.05 s and a command total of 0.1 s, this gives 5 ms
    // and a ratio of 2. A baseline too short to register gives a ratio of 0 instead of a division
    // by zero.
    state.counters["baseline_ms"] = baseline_seconds / iterations * 1000;
    state.counters["ratio"] = baseline_seconds > 0 ? command_seconds / baseline_seconds : 0;
}

void rows(db::TenantScopedConn& conn, std::string_view sql, db::Params const& params) {
    auto found = conn.query(sql, params);
    // A failing statement would return almost at once and pass for a very fast baseline, so it
    // stops the run.
    if (!found)
        std::abort();
    benchmark::DoNotOptimize(found->size());
}

void search_over_50000_notes(benchmark::State& state) {
    auto& c = collection();
    auto conn = c.session.conn();
    against_baseline(
        state,
        [&] {
            // The text of each note holds both "réunion" and "budget", so all 50,000 match and the
            // cost lies in ranking them. The last word is cut short to exercise prefix search.
            benchmark::DoNotOptimize(c.session.ok("cmd_notella_search_notes", {{"query", "réunion budg"}}));
        },
        [&] {
            // Only the last term carries the star, so "réunion" must match whole. The -1 lets FTS5
            // choose the column for the snippet, which is at most 12 tokens long.
            rows(conn,
                 "SELECT rowid, snippet(notella_notes_fts, -1, '[', ']', '…', 12), bm25(notella_notes_fts) AS rank "
                 "FROM notella_notes_fts WHERE notella_notes_fts MATCH :q ORDER BY rank LIMIT 20",
                 {{":q", "\"réunion\" \"budg\"*"}});
        });
}
BENCHMARK(search_over_50000_notes)->UseManualTime()->Unit(benchmark::kMillisecond);

void backlinks_over_50000_notes(benchmark::State& state) {
    auto& c = collection();
    auto conn = c.session.conn();
    against_baseline(
        state,
        [&] {
            benchmark::DoNotOptimize(c.session.ok("cmd_notella_list_backlinks", {{"noteId", c.ids[0]}}));
        },
        [&] {
            // The first half finds resolved links by id, the second dangling ones by title. A link
            // has either a target or NULL, so UNION ALL cannot return it twice. For note 0 that
            // makes 2 + 200 = 202 rows, and ORDER BY 6 sorts the combined result by creation time,
            // latest first.
            rows(conn,
                 "SELECT l.id, l.source_note_id, s.title, l.target_title, l.context, l.created_at "
                 "FROM notella_links l JOIN notella_notes s ON s.id = l.source_note_id "
                 "WHERE l.target_note_id = :id AND l.tenant_id = :thex AND s.deleted_at IS NULL "
                 "UNION ALL "
                 "SELECT l.id, l.source_note_id, s.title, l.target_title, l.context, l.created_at "
                 "FROM notella_links l JOIN notella_notes s ON s.id = l.source_note_id "
                 "WHERE l.tenant_id = :thex AND lower(l.target_title) = lower('Note 0') "
                 "AND l.target_note_id IS NULL AND s.deleted_at IS NULL ORDER BY 6 DESC",
                 {{":id", c.ids[0]}});
        });
}
BENCHMARK(backlinks_over_50000_notes)->UseManualTime()->Unit(benchmark::kMillisecond);

void all_links_over_100000_links(benchmark::State& state) {
    auto& c = collection();
    auto conn = c.session.conn();
    against_baseline(
        state, [&] { benchmark::DoNotOptimize(c.session.ok("cmd_notella_list_all_links")); },
        [&] {
            // The 200 dangling links drop out for want of a target. The remaining pairs are all
            // different, so DISTINCT has to compare them but still returns 100,000 rows.
            rows(conn,
                 "SELECT DISTINCT l.source_note_id, l.target_note_id FROM notella_links l "
                 "JOIN notella_notes s ON s.id = l.source_note_id JOIN notella_notes t ON t.id = l.target_note_id "
                 "WHERE l.tenant_id = :thex AND l.target_note_id IS NOT NULL "
                 "AND s.deleted_at IS NULL AND t.deleted_at IS NULL",
                 {});
        });
}
BENCHMARK(all_links_over_100000_links)->UseManualTime()->Unit(benchmark::kMillisecond);

void all_note_tags_of_50000_notes(benchmark::State& state) {
    auto& c = collection();
    auto conn = c.session.conn();
    against_baseline(
        state, [&] { benchmark::DoNotOptimize(c.session.ok("cmd_notella_list_all_note_tags")); },
        [&] {
            // One tag per note makes 50,000 rows; the join is there only to leave out tags whose
            // note is deleted.
            rows(conn,
                 "SELECT t.note_id, t.tag FROM notella_note_tags t JOIN notella_notes n ON n.id = t.note_id "
                 "WHERE t.tenant_id = :thex AND t.deleted_at IS NULL AND n.deleted_at IS NULL",
                 {});
        });
}
BENCHMARK(all_note_tags_of_50000_notes)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline writes the same rows with no parsing and no target lookups.
void save_note_with_200_links(benchmark::State& state) {
    testing::SessionFixture s;
    std::vector<std::string> titles;
    // The title is taken from the reply, so the wikilinks below use it exactly as the command
    // returned it.
    for (int i = 0; i < 100; ++i)
        titles.push_back(
            s.ok("cmd_notella_create_note", {{"input", {{"title", "Cible " + std::to_string(i)}}}})["title"]);
    std::string markdown;
    // Odd paragraphs link to an existing note and even ones to a title that no note has: paragraph
    // 1 names target 0, paragraph 199 target 99, and paragraph 2 "Absente 2". Half of the 200
    // lookups therefore succeed and half find nothing.
    for (int i = 0; i < 200; ++i)
        markdown += "Paragraphe " + std::to_string(i) + " qui renvoie à [[" +
                    (i % 2 ? titles[static_cast<size_t>(i / 2)] : "Absente " + std::to_string(i)) + "]].\n";
    std::string id = s.ok("cmd_notella_create_note", {{"input", {{"title", "Source"}}}})["id"];
    // The baseline writes to a note of its own, so its delete and inserts never touch the links
    // the command maintains.
    std::string baseline_id = s.ok("cmd_notella_create_note", {{"input", {{"title", "Témoin"}}}})["id"];
    auto conn = s.conn();
    against_baseline(
        state,
        [&] {
            // The same Markdown is saved each time, so from the second iteration on the note
            // already has links from the previous save.
            benchmark::DoNotOptimize(
                s.ok("cmd_notella_update_note", {{"id", id}, {"patch", {{"content_md", markdown}}}}));
        },
        [&] {
            auto transaction = conn.transaction(db::TransactionKind::Immediate);
            check(conn.execute("UPDATE notella_notes SET content_md = :md, updated_at = 1 WHERE id = :id",
                               {{":md", markdown}, {":id", baseline_id}}),
                  "update");
            // Clears the 200 rows of the previous iteration; otherwise the table would grow by 200
            // each time and later iterations would work on more data.
            check(conn.execute("DELETE FROM notella_links WHERE source_note_id = :id", {{":id", baseline_id}}),
                  "delete");
            // Dividing by 2 keeps the index within the 100 titles, using each twice. The target is
            // written as NULL, since looking it up is part of the work the baseline leaves out.
            for (int i = 0; i < 200; ++i)
                check(
                    conn.execute("INSERT INTO notella_links (id, tenant_id, source_note_id, target_note_id, "
                                 "target_title, context, created_at) VALUES (:id, :thex, :s, NULL, :t, :t, 1)",
                                 {{":id", new_id()}, {":s", baseline_id}, {":t", titles[static_cast<size_t>(i / 2)]}}),
                    "insert");
            (void)transaction->commit();
        });
}
BENCHMARK(save_note_with_200_links)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
