// The notes commands: arguments in, one operation on the blocking pool, JSON out. No SQL
// here; the operations live in notes, link_graph, tags, aliases, bridges, search and
// collection.
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "notella/aliases.h"
#include "notella/bridges.h"
#include "notella/collection.h"
#include "notella/link_graph.h"
#include "notella/notes.h"
#include "notella/search.h"
#include "notella/tags.h"
#include "notella/wire.h"

namespace varelix {

using namespace notella;

namespace {

// The commands whose only argument is one text under `key`.
template <typename Operation>
Reply with_text(CommandContext& ctx, Args const& args, std::string_view key, Operation operation) {
    // A missing or unusable argument is answered here, before tenant_job is called, so the
    // operation runs only with a text that was read successfully.
    auto text = args.text(key);
    if (!text)
        return error_reply(text.error());
    // The text is moved into the closure, so the job owns its string and does not depend on `args`
    // while it runs. The operation gets the connection first and the text second, and its own
    // return value is the Reply.
    return tenant_job(ctx,
                      [text = std::move(*text), operation](TenantScopedConn& conn) { return operation(conn, text); });
}

// The commands taking `noteId` and a name (`tag`, `alias`).
template <typename Operation>
Reply with_note_and_name(CommandContext& ctx, Args const& args, std::string_view name_key, Operation operation) {
    // noteId is read before the name, so when both are unusable the caller is told about noteId.
    auto note_id = args.text("noteId");
    if (!note_id)
        return error_reply(note_id.error());
    auto name = args.text(name_key);
    if (!name)
        return error_reply(name.error());
    // Both values are strings, so an operation that declared them the other way round would still
    // compile. The order is fixed as note id, then name, and the lambdas passed in must keep to
    // it.
    return tenant_job(ctx, [note_id = std::move(*note_id), name = std::move(*name), operation](TenantScopedConn& conn) {
        return operation(conn, note_id, name);
    });
}

// The commands taking `artefactKind` and `artefactRef`.
template <typename Operation>
Reply with_artefact(CommandContext& ctx, Args const& args, Operation operation) {
    // This reads the kind as plain text. Whether it is one of the names in artefact_kinds is not
    // decided here, so an unknown kind still reaches the operation.
    auto kind = args.text("artefactKind");
    if (!kind)
        return error_reply(kind.error());
    auto ref = args.text("artefactRef");
    if (!ref)
        return error_reply(ref.error());
    // As in with_note_and_name, two strings of the same type are handed over by position: kind
    // first, ref second.
    return tenant_job(ctx, [kind = std::move(*kind), ref = std::move(*ref), operation](TenantScopedConn& conn) {
        return operation(conn, kind, ref);
    });
}

// Fits the operations that answer a Note or an error. load_note answers an optional Note, so
// cmd_notella_get_note calls reply_of directly instead.
Reply note_reply(std::expected<Note, CommandError> const& result) { return reply_of(result, note_json); }

} // namespace

Reply cmd_notella_create_note(CommandContext& ctx, Args const& args) {
    // The input is read before requestId, so a call with both malformed reports the input. Length
    // and emptiness rules are not applied at this point; insert_note does that through
    // checked_input.
    auto input = read_note_input(args, "input");
    if (!input)
        return error_reply(input.error());
    // There are two layers here: the outer result says whether the argument could be read, the
    // inner optional whether it was given. An absent requestId is not an error and is passed on as
    // an empty optional.
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    // Creation is the one command here that goes through memoised_tenant_job. insert_note draws a
    // new id on each run, so running it twice for one request would store two notes with the same
    // content.
    return memoised_tenant_job(ctx, std::move(*request_id), [input = std::move(*input)](TenantScopedConn& conn) {
        return note_reply(insert_note(conn, input));
    });
}

Reply cmd_notella_get_note(CommandContext& ctx, Args const& args) {
    return with_text(ctx, args, "id", [](TenantScopedConn& conn, std::string const& id) {
        // An unknown id is not an error in this command: load_note answers an empty optional, and
        // reply_of receives that as a success. An empty id is refused by load_note.
        return reply_of(load_note(conn, id), note_json);
    });
}

Reply cmd_notella_list_notes(CommandContext& ctx, Args const& args) {
    auto filter_deleted = args.optional_boolean("filterDeleted");
    if (!filter_deleted)
        return error_reply(filter_deleted.error());
    // The flag selects one list or the other and never mixes them: true gives the trash alone,
    // while false and absent both give the live notes.
    auto scope = filter_deleted->value_or(false) ? NoteScope::Trash : NoteScope::Live;
    return tenant_job(ctx,
                      [scope](TenantScopedConn& conn) { return reply_list_of(list_notes(conn, scope), note_json); });
}

Reply cmd_notella_delete_note(CommandContext& ctx, Args const& args) {
    // trash_note has no value to return, so no JSON writer is passed. Deleting the same note a
    // second time answers NotFound, because the statement matches live notes only.
    return with_text(ctx, args, "id",
                     [](TenantScopedConn& conn, std::string const& id) { return reply_of(trash_note(conn, id)); });
}

Reply cmd_notella_restore_note(CommandContext& ctx, Args const& args) {
    // The reply carries the note as it reads after the restore. A note that is already live
    // answers NotFound, just like an unknown id.
    return with_text(ctx, args, "id",
                     [](TenantScopedConn& conn, std::string const& id) { return note_reply(restore_note(conn, id)); });
}

Reply cmd_notella_update_note(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // A member absent from the patch means that the stored value is kept, so the patch cannot be
    // used to clear a colour or the plain text.
    auto patch = read_note_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    // The id and the patch are both moved into the job. Merging with the stored note and checking
    // the result happen inside update_note, where the stored values are at hand.
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return note_reply(update_note(conn, id, patch));
    });
}

Reply cmd_notella_list_backlinks(CommandContext& ctx, Args const& args) {
    // An unknown noteId is an error here, since list_backlinks needs the note's title.
    // cmd_notella_list_neighbors answers an empty list for the same id.
    return with_text(ctx, args, "noteId", [](TenantScopedConn& conn, std::string const& note_id) {
        return reply_list_of(list_backlinks(conn, note_id), backlink_json);
    });
}

Reply cmd_notella_list_neighbors(CommandContext& ctx, Args const& args) {
    auto note_id = args.text("noteId");
    if (!note_id)
        return error_reply(note_id.error());
    // A depth out of range is not refused. The optional is handed on as it is, and list_neighbors
    // supplies the default and the clamp, so 0 acts as 1 and 9 acts as 2.
    auto max_depth = args.optional_int64("maxDepth");
    if (!max_depth)
        return error_reply(max_depth.error());
    return tenant_job(ctx, [note_id = std::move(*note_id), max_depth = *max_depth](TenantScopedConn& conn) {
        return reply_list_of(list_neighbors(conn, note_id, max_depth), neighbor_json);
    });
}

// The arguments are left unnamed because nothing is read from them; whatever the caller sends is
// ignored.
Reply cmd_notella_list_all_tags(CommandContext& ctx, Args const&) {
    return tenant_job(ctx, [](TenantScopedConn& conn) { return reply_list_of(list_all_tags(conn), text_json); });
}

Reply cmd_notella_list_tags_for_note(CommandContext& ctx, Args const& args) {
    return with_text(ctx, args, "noteId", [](TenantScopedConn& conn, std::string const& note_id) {
        return reply_list_of(list_tags_for_note(conn, note_id), tag_json);
    });
}

Reply cmd_notella_add_tag(CommandContext& ctx, Args const& args) {
    // The lambda takes the note id before the tag, matching the order in which with_note_and_name
    // passes them.
    return with_note_and_name(ctx, args, "tag",
                              [](TenantScopedConn& conn, std::string const& note_id, std::string const& tag) {
                                  return reply_of(add_tag(conn, note_id, tag), tag_json);
                              });
}

Reply cmd_notella_remove_tag(CommandContext& ctx, Args const& args) {
    return with_note_and_name(ctx, args, "tag",
                              [](TenantScopedConn& conn, std::string const& note_id, std::string const& tag) {
                                  return reply_of(remove_tag(conn, note_id, tag));
                              });
}

Reply cmd_notella_set_pinned(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // The wanted state is a required argument, not a toggle, so sending true twice leaves the note
    // pinned. Leaving it out is answered as an error and does not count as false.
    auto pinned = args.boolean("pinned");
    if (!pinned)
        return error_reply(pinned.error());
    return tenant_job(ctx, [id = std::move(*id), pinned = *pinned](TenantScopedConn& conn) {
        return note_reply(set_pinned(conn, id, pinned));
    });
}

Reply cmd_notella_create_bridge(CommandContext& ctx, Args const& args) {
    // The whole bridge is read from the one `input` argument, and a reading error ends the call
    // before a job is made.
    auto input = read_bridge_input(args, "input");
    if (!input)
        return error_reply(input.error());
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(create_bridge(conn, input), bridge_json);
    });
}

Reply cmd_notella_delete_bridge(CommandContext& ctx, Args const& args) {
    return with_text(ctx, args, "id",
                     [](TenantScopedConn& conn, std::string const& id) { return reply_of(delete_bridge(conn, id)); });
}

Reply cmd_notella_list_bridges_for_note(CommandContext& ctx, Args const& args) {
    return with_text(ctx, args, "noteId", [](TenantScopedConn& conn, std::string const& note_id) {
        return reply_list_of(list_bridges_for_note(conn, note_id), bridge_json);
    });
}

Reply cmd_notella_list_bridges_for_artefact(CommandContext& ctx, Args const& args) {
    return with_artefact(ctx, args, [](TenantScopedConn& conn, std::string const& kind, std::string const& ref) {
        return reply_list_of(list_bridges_for_artefact(conn, kind, ref), bridge_json);
    });
}

Reply cmd_notella_list_notes_linking_artefact(CommandContext& ctx, Args const& args) {
    // Takes the same two arguments as cmd_notella_list_bridges_for_artefact, but the items have
    // another shape, hence the separate writer.
    return with_artefact(ctx, args, [](TenantScopedConn& conn, std::string const& kind, std::string const& ref) {
        return reply_list_of(list_notes_linking_artefact(conn, kind, ref), artefact_note_link_json);
    });
}

Reply cmd_notella_list_aliases_for_note(CommandContext& ctx, Args const& args) {
    return with_text(ctx, args, "noteId", [](TenantScopedConn& conn, std::string const& note_id) {
        return reply_list_of(list_aliases_for_note(conn, note_id), alias_json);
    });
}

Reply cmd_notella_add_alias(CommandContext& ctx, Args const& args) {
    return with_note_and_name(ctx, args, "alias",
                              [](TenantScopedConn& conn, std::string const& note_id, std::string const& alias) {
                                  return reply_of(add_alias(conn, note_id, alias), alias_json);
                              });
}

Reply cmd_notella_remove_alias(CommandContext& ctx, Args const& args) {
    return with_note_and_name(ctx, args, "alias",
                              [](TenantScopedConn& conn, std::string const& note_id, std::string const& alias) {
                                  return reply_of(remove_alias(conn, note_id, alias));
                              });
}

Reply cmd_notella_search_notes(CommandContext& ctx, Args const& args) {
    auto query = args.text("query");
    if (!query)
        return error_reply(query.error());
    // An absent limit and an unreadable one take different paths: the first gets the default
    // below, the second ends the call with its error.
    auto limit = args.optional_int64("limit");
    if (!limit)
        return error_reply(limit.error());
    // The default is filled in while the closure is built, so search_notes receives a plain
    // number. A limit that was given is passed through unchanged, zero and negative values
    // included.
    return tenant_job(
        ctx, [query = std::move(*query), limit = limit->value_or(default_search_limit)](TenantScopedConn& conn) {
            return reply_list_of(search_notes(conn, query, limit), search_hit_json);
        });
}

Reply cmd_notella_list_all_links(CommandContext& ctx, Args const&) {
    // The pairs hold two note ids and no titles, so a client drawing the graph has to match them
    // with notes it got from another command.
    return tenant_job(ctx, [](TenantScopedConn& conn) { return reply_list_of(list_all_links(conn), link_pair_json); });
}

Reply cmd_notella_list_all_note_tags(CommandContext& ctx, Args const&) {
    return tenant_job(ctx,
                      [](TenantScopedConn& conn) { return reply_list_of(list_all_note_tags(conn), tag_pair_json); });
}

} // namespace varelix
