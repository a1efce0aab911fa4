// Wikilink scanning and the stored links it feeds.
#include "notella/wikilinks.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"

#include <algorithm>

namespace varelix::notella {

namespace {

// Turns the [[target]] and [[target|label]] marks of a note's Markdown into link rows, and moves
// those rows between resolved and dangling as titles change. A sync deletes the note's old rows,
// scans the text, resolves each target and inserts one row per mark. A target without a match is
// stored with a null id beside its written title, which is what attach_links later searches by. No
// transaction is opened here, so the caller must hold one for a failed sync to keep the old links.
constexpr size_t context_bytes = 60;

// A live note's title wins over an alias; notes in the trash never resolve, not even
// through their aliases.
constexpr std::string_view resolve_by_title_sql =
    "SELECT id FROM notella_notes WHERE tenant_id = :thex AND deleted_at IS NULL AND lower(title) = lower(:title) "
    "LIMIT 1";
constexpr std::string_view resolve_by_alias_sql =
    "SELECT a.note_id FROM notella_note_aliases a JOIN notella_notes n ON n.id = a.note_id "
    "WHERE a.tenant_id = :thex AND a.deleted_at IS NULL AND lower(a.alias) = lower(:title) "
    "AND n.deleted_at IS NULL LIMIT 1";
constexpr std::string_view delete_links_sql =
    "DELETE FROM notella_links WHERE source_note_id = :source AND tenant_id = :thex";
constexpr std::string_view insert_link_sql =
    "INSERT INTO notella_links (id, tenant_id, source_note_id, target_note_id, target_title, context, created_at) "
    "VALUES (:id, :thex, :source, :target, :title, :context, :now)";
// Compares the text the link was written with, so a link that reached the note through an alias
// differing from the title keeps its target.
constexpr std::string_view detach_sql =
    "UPDATE notella_links SET target_note_id = NULL "
    "WHERE tenant_id = :thex AND target_note_id = :note_id AND lower(target_title) = lower(:title)";
// Takes only dangling links; one already resolved to another note is never taken over.
constexpr std::string_view attach_sql =
    "UPDATE notella_links SET target_note_id = :note_id "
    "WHERE tenant_id = :thex AND target_note_id IS NULL AND lower(target_title) = lower(:title)";

// UTF-8 continuation bytes have the form 10xxxxxx: in "é" (C3 A9) the test is false for C3 and
// true for A9.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes from `begin` to `end` widened to whole characters, line breaks as spaces, trimmed.
std::string context_of(std::string_view markdown, size_t match_begin, size_t match_end) {
    // A match at bytes 100 to 110 of a 500-byte text gives 40 to 170. The comparison comes first
    // because an unsigned subtraction would wrap for a match near the start.
    size_t begin = match_begin > context_bytes ? match_begin - context_bytes : 0;
    size_t end = std::min(markdown.size(), match_end + context_bytes);
    while (begin > 0 && is_continuation(markdown[begin]))
        --begin;
    // end is exclusive, so the byte tested is the first one left out; if it continues a character,
    // the cut would split that character.
    while (end < markdown.size() && is_continuation(markdown[end]))
        ++end;
    std::string cut(markdown.substr(begin, end - begin));
    std::replace(cut.begin(), cut.end(), '\n', ' ');
    std::replace(cut.begin(), cut.end(), '\r', ' ');
    return trim_white_space(cut);
}

std::expected<std::optional<std::string>, AppError> resolve_title_to_id(db::TenantScopedConn& conn,
                                                                        std::string const& target) {
    // The order of the array is the precedence: the alias query runs only when no live title
    // matched.
    for (auto sql : {resolve_by_title_sql, resolve_by_alias_sql}) {
        auto row = conn.query_optional(sql, {{":title", target}});
        if (!row)
            return std::unexpected(row.error());
        if (*row) {
            auto id = (*row)->get<std::string>(0);
            if (!id)
                return std::unexpected(id.error());
            return std::optional<std::string>(std::move(*id));
        }
    }
    return std::optional<std::string>{};
}

std::expected<void, CommandError> retarget(db::TenantScopedConn& conn, std::string_view sql, std::string_view note_id,
                                           std::string_view title) {
    auto changed = conn.execute(sql, {{":note_id", note_id}, {":title", title}});
    if (!changed)
        return std::unexpected(changed.error());
    return {};
}

} // namespace

// Works on raw text with no notion of Markdown structure, so a mark inside a code block counts
// too.
std::vector<WikilinkOccurrence> scan_wikilinks(std::string_view markdown) {
    std::vector<WikilinkOccurrence> found;
    size_t at = 0;
    while (true) {
        size_t open = markdown.find("[[", at);
        if (open == std::string_view::npos)
            break;
        size_t inner = open + 2;
        size_t stop = markdown.find_first_of("[]", inner);
        if (stop == std::string_view::npos)
            break;
        // The first condition rejects an empty "[[]]"; the size check guards the read of the
        // second closing bracket.
        bool closes = stop > inner && markdown[stop] == ']' && stop + 1 < markdown.size() && markdown[stop + 1] == ']';
        if (!closes) {
            // No match can start between here and the bracket that stopped the inner text,
            // since none of those characters is a bracket.
            at = markdown[stop] == '[' ? stop - 1 : stop;
            // The next search must start past open, or the loop would find the same pair again. In
            // "[[[a]]" the scan stops at byte 2, resumes at 1, and finds the inner pair with
            // target "a".
            at = std::max(at, open + 1);
            continue;
        }
        std::string_view inner_text = markdown.substr(inner, stop - inner);
        // "[[Plan|the plan]]" gives "Plan"; without a bar, find answers npos and the whole inner
        // text is kept. A target that trims to nothing is skipped below, yet the scan still moves
        // past its brackets.
        std::string target = trim_white_space(inner_text.substr(0, inner_text.find('|')));
        size_t match_end = stop + 2;
        if (!target.empty())
            found.push_back({std::move(target), context_of(markdown, open, match_end)});
        at = match_end;
    }
    return found;
}

std::expected<void, CommandError> sync_wikilinks(db::TenantScopedConn& conn, std::string_view source_id,
                                                 std::string_view markdown) {
    // Runs before the scan's early return, so text that no longer holds a link ends up with no
    // rows.
    auto deleted = conn.execute(delete_links_sql, {{":source", source_id}});
    if (!deleted)
        return std::unexpected(deleted.error());
    auto occurrences = scan_wikilinks(markdown);
    if (occurrences.empty())
        return {};
    int64_t now = now_ms();
    for (auto& occurrence : occurrences) {
        // Must come before the insert, which moves the target text away. An empty result is no
        // error: the link is stored dangling.
        auto target = resolve_title_to_id(conn, occurrence.target);
        if (!target)
            return std::unexpected(target.error());
        auto inserted = conn.execute(insert_link_sql, {{":id", new_id()},
                                                       {":source", source_id},
                                                       {":target", *target},
                                                       {":title", std::move(occurrence.target)},
                                                       {":context", std::move(occurrence.context)},
                                                       {":now", now}});
        if (!inserted)
            return std::unexpected(inserted.error());
    }
    return {};
}

std::expected<void, CommandError> detach_links(db::TenantScopedConn& conn, std::string_view note_id,
                                               std::string_view title) {
    return retarget(conn, detach_sql, note_id, title);
}

// The statement does not check that the note is live, so the caller must not pass one in the
// trash.
std::expected<void, CommandError> attach_links(db::TenantScopedConn& conn, std::string_view note_id,
                                               std::string_view title) {
    return retarget(conn, attach_sql, note_id, title);
}

} // namespace varelix::notella
