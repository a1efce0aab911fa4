// Note update and the stored links it rebuilds and retargets.
#include "notella_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using Targets = std::vector<std::string>;

// Reads the target of the link at the given position, counted from zero. A nullopt means the link
// is stored but dangling; a position past the last link makes at() throw, so a missing row is not
// mistaken for a dangling one.
std::optional<std::string> target_of(SessionFixture& s, std::string const& source, size_t index = 0) {
    return stored_links(s, source).at(index).target_note_id;
}

} // namespace

TEST(NotellaWikilinks, MarkdownBecomesOneRowPerOccurrence) {
    SessionFixture s;
    struct Case {
        std::string markdown;
        Targets targets;
    };
    // Only an innermost, unbroken pair counts: "[[x [[y]] z]]" yields y, and a lone ] inside voids
    // the link. Targets are trimmed but otherwise kept as typed, including "#Section" and line
    // breaks, and a blank target is dropped even with a label. Code spans get no exemption. A
    // backslash between the two brackets breaks the opening, while one before both does not.
    Case const cases[] = {
        {"See [[Alpha]] and [[beta|the second note]].", {"Alpha", "beta"}},
        {"[[  Alpha  ]]", {"Alpha"}},
        {"[[   ]] or [[|label]] or [[ |label]]", {}},
        {"[[a]b]]", {}},
        {"[[[Alpha]]]", {"Alpha"}},
        {"[[x [[y]] z]]", {"y"}},
        {"[[Alpha]] [[Alpha]] [[Alpha]]", {"Alpha", "Alpha", "Alpha"}},
        {"[[deux\nlignes]]", {"deux\nlignes"}},
        {"`[[dans du code]]`", {"dans du code"}},
        {"[[ouvert sans fin", {}},
        {"[[]] [[a]] ]] [[", {"a"}},
        {"# Titre [[Alpha]]\n## [[Beta#Section]]", {"Alpha", "Beta#Section"}},
        {"\\[\\[pas un lien\\]\\] mais \\[[oui]]", {"oui"}},
    };
    // One note is saved again for each case, so an expected empty list also shows that the rows of
    // the previous case were removed.
    std::string id = make_note_id(s, "Source");
    for (auto const& c : cases) {
        update_note(s, id, {{"content_md", c.markdown}});
        EXPECT_EQ(link_targets(s, id), c.targets) << c.markdown;
    }
    // The sentence is 43 bytes long, less than the reach on either side of a link, so both links
    // carry it whole.
    auto sentence = stored_links(s, make_note_id(s, "Phrase", "See [[Alpha]] and [[beta|the second note]]."));
    for (auto const& link : sentence)
        EXPECT_EQ(link.context, "See [[Alpha]] and [[beta|the second note]].");
    // Markdown without links is still a rebuild and must clear the rows left by the last case.
    update_note(s, id, {{"content_md", "plus aucun lien"}});
    EXPECT_TRUE(stored_links(s, id).empty());
}

TEST(NotellaWikilinks, ContextIsSixtyBytesEachSideWidenedToWholeCharacters) {
    SessionFixture s;
    struct Case {
        std::string markdown;
        std::string context;
    };
    std::string x100(100, 'x'), y100(100, 'y');
    // The reach is counted from the outer brackets: 60 bytes, the 5 of [[A]], and 60 more. Each
    // line-break byte becomes one space, so \r\n leaves two. In the last case 59 letters and the
    // first byte of a two-byte é make 60; widening keeps 61 bytes on each side and still drops the
    // "zz".
    Case const cases[] = {
        {x100 + "[[A]]" + y100, std::string(60, 'x') + "[[A]]" + std::string(60, 'y')},
        {"[[A]] suite", "[[A]] suite"},
        {"première\r\n[[A]]\ntroisième", "première  [[A]] troisième"},
        // The cut falls inside é on both sides: the whole letter is taken.
        {"é" + std::string(59, 'x') + "[[A]]" + std::string(59, 'y') + "é" + "zz",
         "é" + std::string(59, 'x') + "[[A]]" + std::string(59, 'y') + "é"},
    };
    // A new note for each case, so the first link is the only one.
    for (auto const& c : cases)
        EXPECT_EQ(stored_links(s, make_note_id(s, "C", c.markdown)).at(0).context, c.context) << c.markdown;
}

TEST(NotellaWikilinks, TargetsResolveByLiveTitleThenByAliasFoldingOnlyAscii) {
    SessionFixture s;
    std::string projet = make_note_id(s, "Projet");
    // Never the target of "[[école]]", although it looks like the obvious match: without folding
    // É, the two titles differ.
    std::string ecole = make_note_id(s, "École");
    std::string x_title = make_note_id(s, "X");
    std::string x_alias = make_note_id(s, "Autre");
    // Competes with the title "X" once ASCII case is folded, which sets up the check that titles
    // are tried first.
    s.ok("cmd_notella_add_alias", {{"noteId", x_alias}, {"alias", "x"}});
    s.ok("cmd_notella_add_alias", {{"noteId", x_alias}, {"alias", "école"}});
    // Holds both a title and an alias that the source names, to show that neither route reaches a
    // note in the trash.
    std::string trashed = make_note_id(s, "Corbeille");
    s.ok("cmd_notella_add_alias", {{"noteId", trashed}, {"alias", "alias-corbeille"}});
    s.ok("cmd_notella_delete_note", {{"id", trashed}});

    // The last link names the note being created. It can only resolve if the note itself is
    // already among the candidates when its links are looked up.
    std::string source =
        make_note_id(s, "Source", "[[projet]] [[école]] [[X]] [[Corbeille]] [[alias-corbeille]] [[Source]]");
    auto links = stored_links(s, source);
    // Stops on a wrong count, since the checks below index all six links.
    ASSERT_EQ(links.size(), 6u);
    EXPECT_EQ(links[0].target_note_id, projet);
    EXPECT_EQ(links[1].target_note_id, x_alias); // É is not folded: found through the alias
    EXPECT_EQ(links[2].target_note_id, x_title); // a title wins over an alias
    EXPECT_EQ(links[3].target_note_id, std::nullopt);
    EXPECT_EQ(links[4].target_note_id, std::nullopt);
    EXPECT_EQ(links[5].target_note_id, source);
    (void)ecole;
}

TEST(NotellaWikilinks, LinksToAMissingNoteAreAttachedByARetitleNotByACreation) {
    SessionFixture s;
    // Nothing bears these titles yet, so all three links start without a target. Positions 0 and 1
    // name the same title in two spellings, and position 2 waits for "delta".
    std::string early = make_note_id(s, "Early", "[[Gamma]] [[gamma|g]] [[Delta]]");
    std::string resolved_elsewhere = make_note_id(s, "Autre Gamma");
    update_note(s, resolved_elsewhere, {{"title", "GAMMA"}});
    EXPECT_EQ(target_of(s, early, 0), resolved_elsewhere); // attached by the retitle
    // Unlike Early, this note is saved when a live "GAMMA" exists, so its link resolves at once.
    std::string other = make_note_id(s, "Other", "[[Gamma]]");

    // A second live note with the same folded title. Creating it must not take over links that
    // already have a target.
    make_note_id(s, "Gamma");
    EXPECT_EQ(target_of(s, early, 0), resolved_elsewhere); // links resolved elsewhere keep their note
    EXPECT_EQ(target_of(s, other, 0), resolved_elsewhere);
    std::string delta = make_note_id(s, "delta");
    EXPECT_EQ(target_of(s, early, 2), std::nullopt); // a creation leaves dangling links dangling
    // The text is unchanged, yet sending it is enough to have the links looked up again. Only
    // position 2 is checked, because two live notes now answer to "Gamma".
    update_note(s, early, {{"content_md", "[[Gamma]] [[gamma|g]] [[Delta]]"}});
    EXPECT_EQ(target_of(s, early, 2), delta); // until their source is saved again
}

TEST(NotellaWikilinks, SavingTheSameMarkdownAgainReplacesEveryRow) {
    SessionFixture s;
    std::string id = make_note_id(s, "Source", "[[A]] [[B]]");
    auto conn = s.conn();
    auto ids_before = conn.query("SELECT id FROM notella_links ORDER BY id");
    (void)conn.execute("UPDATE notella_links SET created_at = 1");
    // Every created_at was just set to 1. A row that was kept instead of replaced would still show
    // 1 below, however quickly this save follows the first.
    update_note(s, id, {{"content_md", "[[A]] [[B]]"}});
    auto ids_after = conn.query("SELECT id FROM notella_links ORDER BY id");
    // Two rows and not four: the new ones replace the old ones.
    ASSERT_EQ(ids_after->size(), 2u);
    EXPECT_NE(*ids_after->at(0).get<std::string>(0), *ids_before->at(0).get<std::string>(0));
    for (auto const& link : stored_links(s, id))
        EXPECT_GT(link.created_at, 1);
}

TEST(NotellaUpdate, PatchesEachMemberAndKeepsWhatNullLeaves) {
    SessionFixture s;
    auto note = make_note(s, {.title = "Titre", .content_md = "[[Lien]]", .content_text = "texte"});
    std::string id = note["id"];
    // The colour keeps its mixed case; it is checked but not normalized.
    auto coloured = update_note(s, id, {{"color_hex", "#A1b2C3"}, {"color_id", 4}});
    EXPECT_EQ(coloured["color_hex"], "#A1b2C3");
    EXPECT_EQ(coloured["color_id"], 4);
    // Null means "leave as is" for every member sent here, so these fields cannot be cleared by
    // sending null. A member the command does not know is ignored.
    auto kept = update_note(
        s, id,
        {{"color_hex", nullptr}, {"color_id", nullptr}, {"content_text", nullptr}, {"title", nullptr}, {"unknown", 1}});
    EXPECT_EQ(kept["color_hex"], "#A1b2C3");
    EXPECT_EQ(kept["color_id"], 4);
    EXPECT_EQ(kept["content_text"], "texte");
    EXPECT_EQ(kept["title"], "Titre");
    // An empty patch moves only updated_at and leaves the links alone.
    {
        // Sets the time back to 1, so the check below does not depend on the clock having moved
        // between two quick calls.
        auto conn = s.conn();
        (void)conn.execute("UPDATE notella_notes SET updated_at = 1 WHERE id = :id", {{":id", id}});
    }
    // Taken just before the empty patch, to show that a patch without Markdown does not touch the
    // link rows.
    auto links = stored_links(s, id);
    auto touched = update_note(s, id, json::object());
    EXPECT_GT(touched["updated_at"].get<int64_t>(), 1);
    EXPECT_EQ(stored_links(s, id), links);
    // The record answered by the update is the stored one, not a copy of the request.
    EXPECT_EQ(s.ok("cmd_notella_get_note", {{"id", id}}), touched);
}

TEST(NotellaUpdate, RefusedPatchesChangeNothing) {
    SessionFixture s;
    auto note = make_note(s, {.title = "Avant", .content_md = "[[A]]"});
    std::string id = note["id"];
    struct Case {
        json patch;
        std::string message;
    };
    // Each limit is tested at its first refused value: 501 for the title, and 5 * 1024 * 1024 + 1
    // = 5242881 bytes for the texts. U+3000 is a wide space and counts as blank. The colours fail
    // for a missing digit, a missing #, a letter outside a to f, and a seventh digit.
    Case const cases[] = {
        {{{"title", "\u3000"}}, "title must not be empty"},
        {{{"title", std::string(501, 'a')}}, "title too long (max 500)"},
        {{{"content_md", std::string(5 * 1024 * 1024 + 1, 'm')}}, "content_md too large (max 5242880 bytes)"},
        // Regression: the plain text had no limit on update.
        {{{"content_text", std::string(5 * 1024 * 1024 + 1, 't')}}, "content_text too large (max 5242880 bytes)"},
        {{{"color_hex", "#12345"}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got #12345)"},
        {{{"color_hex", "123456"}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got 123456)"},
        {{{"color_hex", "#12345G"}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got #12345G)"},
        {{{"color_hex", "#1234567"}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got #1234567)"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_notella_update_note", {{"id", id}, {"patch", c.patch}}), invalid(c.message))
            << c.message;
    // This colour id passes the command's own checks and is refused by the database, hence the
    // other error kind. The patch carries Markdown as well, so the next two checks cover both the
    // note row and its links.
    auto colour = s.error("cmd_notella_update_note", {{"id", id}, {"patch", {{"color_id", 9}, {"content_md", "x"}}}});
    EXPECT_EQ(colour["kind"], "DatabaseError");
    EXPECT_EQ(s.ok("cmd_notella_get_note", {{"id", id}}), note);
    EXPECT_EQ(link_targets(s, id), (Targets{"A"}));
    // Exactly at the limit and accepted. It has to follow the comparison with the first record,
    // because it changes the note.
    update_note(s, id, {{"content_text", std::string(5 * 1024 * 1024, 't')}});

    // An empty id is reported as invalid, an unknown one as not found, even when the patch has
    // nothing to apply.
    EXPECT_EQ(s.error("cmd_notella_update_note", {{"id", ""}, {"patch", json::object()}}), invalid("empty id"));
    EXPECT_EQ(s.error("cmd_notella_update_note", {{"id", "absent"}, {"patch", json::object()}}), not_found("absent"));
    // To another tenant, the note looks exactly like one that does not exist.
    s.login_as(uuid_v7_at(1));
    EXPECT_EQ(s.error("cmd_notella_update_note", {{"id", id}, {"patch", json::object()}}), not_found(id));
}

// Regression: the note row stayed updated when its link rebuild failed half-way.
TEST(NotellaUpdate, AnUpdateWhoseLinksFailLeavesTheNoteAndItsLinksAsTheyWere) {
    SessionFixture s;
    auto note = make_note(s, {.title = "Source", .content_md = "[[A]] [[B]]"});
    std::string id = note["id"];
    auto links = stored_links(s, id);
    {
        auto conn = s.conn();
        // The trigger refuses only the title "boom", so the row for [[C]] can go in before the
        // second insert fails. In SQLite, RAISE(ABORT) undoes just the failing statement; the
        // earlier writes disappear only if the update rolls its transaction back.
        ASSERT_TRUE(conn.connection()
                        .execute("CREATE TRIGGER refuse_link BEFORE INSERT ON notella_links WHEN NEW.target_title = "
                                 "'boom' BEGIN SELECT RAISE(ABORT, 'link refused'); END")
                        .has_value());
    }
    auto failure = s.error("cmd_notella_update_note",
                           {{"id", id}, {"patch", {{"title", "Nouveau"}, {"content_md", "[[C]] [[boom]]"}}}});
    EXPECT_EQ(failure["kind"], "DatabaseError");
    // The new title was part of the same patch, so it must be gone as well.
    EXPECT_EQ(s.ok("cmd_notella_get_note", {{"id", id}}), note);
    EXPECT_EQ(stored_links(s, id), links);
}

TEST(NotellaUpdate, ATitleChangeDetachesTheOldTitleAndAttachesTheNew) {
    SessionFixture s;
    std::string n = make_note_id(s, "Old");
    s.ok("cmd_notella_add_alias", {{"noteId", n}, {"alias", "Ancien"}});
    std::string other_old = make_note_id(s, "Other");
    // Two routes to the same note: position 0 goes through its title and position 1 through its
    // alias. The retitle below must cut the first and keep the second.
    std::string m = make_note_id(s, "M", "[[Old]] [[Ancien]]");
    std::string k = make_note_id(s, "K", "[[new]]");
    update_note(s, other_old, {{"title", "Old"}});
    EXPECT_EQ(target_of(s, m, 0), n); // still N: the other note was retitled after M's save

    // Spaces around the same title change nothing.
    update_note(s, n, {{"title", "  Old  "}});
    EXPECT_EQ(target_of(s, m, 0), n);

    // One change does two things: links that reached the note by its old title lose their target,
    // and dangling links that name the new one gain it.
    update_note(s, n, {{"title", "New"}});
    EXPECT_EQ(target_of(s, m, 0), std::nullopt); // not resolved again to the other "Old"
    EXPECT_EQ(target_of(s, m, 1), n);            // through the alias: kept
    EXPECT_EQ(target_of(s, k, 0), n);            // dangling "new" attached

    // A change of case alone counts: every spelling is detached, then attached again.
    std::string spellings = make_note_id(s, "S", "[[NEW]] [[new]] [[nEw]]");
    // This link resolves on creation too. The SQL below empties its target, to get a dangling link
    // that differs from the title only in case.
    std::string dangling = make_note_id(s, "D", "[[NeW]]");
    {
        auto conn = s.conn();
        (void)conn.execute("UPDATE notella_links SET target_note_id = NULL WHERE source_note_id = :d",
                           {{":d", dangling}});
    }
    update_note(s, n, {{"title", "new"}});
    // A retitle that detached the old spelling without attaching the new one would leave these
    // three empty.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(target_of(s, spellings, i), n);
    EXPECT_EQ(target_of(s, dangling), n);
}

TEST(NotellaUpdate, AnUpdateRebuildsLinksOnlyWhenThePatchCarriesMarkdown) {
    SessionFixture s;
    std::string id = make_note_id(s, "Ancien titre", "[[Ancien titre]]");
    EXPECT_EQ(target_of(s, id), id);
    // Title and Markdown change in one patch. The link can only find its own note if the new title
    // is in place before the links are resolved.
    update_note(s, id, {{"title", "Nouveau"}, {"content_md", "[[Nouveau]]"}});
    EXPECT_EQ(target_of(s, id), id); // the self-link resolves against the new title
    // Only the title is sent, so the link rows stay and keep the text "Nouveau", but no live note
    // bears that title any more.
    update_note(s, id, {{"title", "Troisième"}});
    EXPECT_EQ(link_targets(s, id), (Targets{"Nouveau"}));
    EXPECT_EQ(target_of(s, id), std::nullopt); // detached with the old title
}

// Regression: retitling a note in the trash took other notes' dangling links, which then
// led nowhere a reader could follow.
TEST(NotellaUpdate, ANoteInTheTrashIsEditedThereAndAttachesNoLink) {
    SessionFixture s;
    std::string waiting = make_note_id(s, "W", "[[Cible]]");
    std::string trashed = make_note_id(s, "Brouillon");
    s.ok("cmd_notella_delete_note", {{"id", trashed}});
    // The same patch is followed by two different outcomes: the new title attaches nothing from
    // other notes, while the trashed note's own Markdown is still parsed and its link to a live
    // note resolves.
    auto updated = update_note(s, trashed, {{"title", "Cible"}, {"content_md", "[[W]]"}});
    EXPECT_FALSE(updated["deleted_at"].is_null());
    EXPECT_EQ(target_of(s, waiting), std::nullopt);
    EXPECT_EQ(target_of(s, trashed), waiting);
    // Once restored and retitled while live, it attaches as any note does.
    s.ok("cmd_notella_restore_note", {{"id", trashed}});
    // Differs from the stored title only in case, which is enough of a retitle to attach the
    // waiting link.
    update_note(s, trashed, {{"title", "cible"}});
    EXPECT_EQ(target_of(s, waiting), trashed);
}
