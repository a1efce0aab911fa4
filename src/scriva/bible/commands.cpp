// The story bible commands: arguments in, one operation on the blocking pool, JSON out.
// No SQL here; the operations live in entities, narrative_times, facts, contradictions and
// mentions.
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "scriva/bible/wire.h"
#include "scriva/scriva_error.h"

namespace varelix {

namespace {

using namespace scriva::bible;

// `includeDeleted`: absent or null means false.
std::expected<bool, ArgError> include_deleted(Args const& args) {
    // There are two layers to unwrap: the outer one carries an argument error, the inner one tells
    // whether a value was given.
    auto flag = args.optional_boolean("includeDeleted");
    if (!flag)
        return std::unexpected(flag.error());
    return flag->value_or(false);
}

} // namespace

// The pattern shared by the commands below: arguments are read first, and the first bad one is
// answered at once, so no job starts and no connection is used. The parsed values are then moved
// into the job, which needs nothing from this stack frame. Inside the job, the operation's result
// goes to `reply_of` together with the function that writes the record as JSON.
Reply cmd_scriva_create_entity(CommandContext& ctx, Args const& args) {
    auto input = read_entity_input(args, "input");
    if (!input)
        return error_reply(input.error());
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(insert_entity(conn, input), entity_json);
    });
}

// The id is passed on as text; only its presence and type are settled here, and whether such an
// entity exists is for `get_entity` to answer.
Reply cmd_scriva_get_entity(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(get_entity(conn, id), entity_json);
    });
}

Reply cmd_scriva_list_entities(CommandContext& ctx, Args const& args) {
    // Both filters are optional. An absent one stays an empty optional and reaches the filter as
    // such, while a value of the wrong type is an error.
    auto document_id = args.optional_text("filterDocId");
    if (!document_id)
        return error_reply(document_id.error());
    auto type_text = args.optional_text("filterType");
    if (!type_text)
        return error_reply(type_text.error());
    auto deleted = include_deleted(args);
    if (!deleted)
        return error_reply(deleted.error());
    EntityFilter filter{.document_id = std::move(*document_id), .type = std::nullopt, .include_deleted = *deleted};
    // `filter.type` ends up empty in two cases: no type was given, or the given text is not a
    // known type. Only `type_text` still tells them apart.
    if (*type_text)
        filter.type = parse_entity_type(**type_text);
    // An unknown type is reported once the session is known.
    auto check_type = [&]() -> std::optional<CommandError> {
        // Without this check, a misspelt type would reach `list_entities` looking just like a
        // request with no type filter. The error carries the text the caller sent.
        if (*type_text && !filter.type)
            return scriva::scriva_error(scriva::ScrivaError::UnknownEntityType, **type_text);
        return std::nullopt;
    };
    // `check_type` refers to locals of this function and is valid only while the function runs.
    // The job takes its own copy of the filter instead.
    return checked_tenant_job(ctx, check_type, [filter](TenantScopedConn& conn) {
        return reply_list_of(list_entities(conn, filter), entity_json);
    });
}

// The id is checked before the patch, so when both are wrong the id is reported. The reply carries
// the entity that `update_entity` returns, not the patch that was sent.
Reply cmd_scriva_update_entity(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_entity_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_of(update_entity(conn, id, patch), entity_json);
    });
}

// `reply_of` gets no JSON function here, so the reply holds no record; a caller that needs the
// entity must fetch it.
Reply cmd_scriva_delete_entity(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx,
                      [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(soft_delete_entity(conn, id)); });
}

// The counterpart of deleting. Unlike the delete command it answers with the entity, so the caller
// can show it again without a second request.
Reply cmd_scriva_restore_entity(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(restore_entity(conn, id), entity_json);
    });
}

// A malformed input is refused by `read_narrative_time_input` before the job is created; errors of
// the insert itself come back through `reply_of`.
Reply cmd_scriva_create_narrative_time(CommandContext& ctx, Args const& args) {
    auto input = read_narrative_time_input(args, "input");
    if (!input)
        return error_reply(input.error());
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(insert_narrative_time(conn, input), narrative_time_json);
    });
}

// The document is required here, unlike in the entity list, where it is only a filter.
Reply cmd_scriva_list_narrative_times(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    auto deleted = include_deleted(args);
    if (!deleted)
        return error_reply(deleted.error());
    // `*deleted` copies the plain bool out of its result wrapper, so the job does not carry the
    // error type along. The same loader supplies the contradiction check, which passes false for
    // this flag.
    return tenant_job(ctx, [document_id = std::move(*document_id), deleted = *deleted](TenantScopedConn& conn) {
        return reply_list_of(load_narrative_times(conn, document_id, deleted), narrative_time_json);
    });
}

// The patch has its own reader, separate from the one for new times, so the rules for a change can
// differ from those for a creation.
Reply cmd_scriva_update_narrative_time(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_narrative_time_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_of(update_narrative_time(conn, id, patch), narrative_time_json);
    });
}

// As with entities, a successful delete returns no record. A time left out of the loaded list also
// takes its facts out of the contradiction rules, because those skip facts whose time they cannot
// find.
Reply cmd_scriva_delete_narrative_time(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(soft_delete_narrative_time(conn, id));
    });
}

// Creating a fact does not run the contradiction rules; they run only when
// `cmd_scriva_detect_contradictions` is called.
Reply cmd_scriva_create_fact(CommandContext& ctx, Args const& args) {
    auto input = read_fact_input(args, "input");
    if (!input)
        return error_reply(input.error());
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(insert_fact(conn, input), fact_json);
    });
}

// Uses the loader that also feeds the contradiction check. A change to the order it returns
// therefore affects both this list and which fact of a conflicting pair comes first.
Reply cmd_scriva_list_facts_by_document(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    auto deleted = include_deleted(args);
    if (!deleted)
        return error_reply(deleted.error());
    return tenant_job(ctx, [document_id = std::move(*document_id), deleted = *deleted](TenantScopedConn& conn) {
        return reply_list_of(load_document_facts(conn, document_id, deleted), fact_json);
    });
}

// Selects by entity and takes no document argument. The records have the same JSON form as in the
// list by document.
Reply cmd_scriva_list_facts_by_entity(CommandContext& ctx, Args const& args) {
    auto entity_id = args.text("entityId");
    if (!entity_id)
        return error_reply(entity_id.error());
    auto deleted = include_deleted(args);
    if (!deleted)
        return error_reply(deleted.error());
    return tenant_job(ctx, [entity_id = std::move(*entity_id), deleted = *deleted](TenantScopedConn& conn) {
        return reply_list_of(list_facts_by_entity(conn, entity_id, deleted), fact_json);
    });
}

// Both arguments are owned by the job: the id picks the fact and the patch says what changes. The
// reply is the fact as `update_fact` returned it.
Reply cmd_scriva_update_fact(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_fact_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_of(update_fact(conn, id, patch), fact_json);
    });
}

// Answers without a record, like the other delete commands.
Reply cmd_scriva_delete_fact(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx,
                      [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(soft_delete_fact(conn, id)); });
}

// Computes the findings anew from the document's current times and facts on each call, so a
// corrected fact shows its effect at the next request. There is no flag for deleted records: the
// check leaves them out.
Reply cmd_scriva_detect_contradictions(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    return tenant_job(ctx, [document_id = std::move(*document_id)](TenantScopedConn& conn) {
        return reply_list_of(detect_contradictions(conn, document_id), contradiction_json);
    });
}

// The whole list of mentions is read and checked before the job starts, so one malformed entry
// refuses the request before the index is touched. The list is moved into the job, which avoids
// copying a long one.
Reply cmd_scriva_reindex_mentions(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    auto mentions = read_mention_inputs(args, "mentions");
    if (!mentions)
        return error_reply(mentions.error());
    // One job does the reindexing and returns the resulting mentions, so the caller needs no
    // separate list request.
    return tenant_job(ctx, [document_id = std::move(*document_id), mentions = std::move(*mentions)](
                               TenantScopedConn& conn) {
        return reply_list_of(reindex_mentions(conn, document_id, mentions), mention_json);
    });
}

// The caller already knows the entity, so the JSON form used here adds the document. Keep it
// paired with this query: the list by document uses a different form.
Reply cmd_scriva_list_mentions_by_entity(CommandContext& ctx, Args const& args) {
    auto entity_id = args.text("entityId");
    if (!entity_id)
        return error_reply(entity_id.error());
    return tenant_job(ctx, [entity_id = std::move(*entity_id)](TenantScopedConn& conn) {
        return reply_list_of(list_mentions_by_entity(conn, entity_id), mention_with_document_json);
    });
}

// The mirror image of the list by entity: the document is given, and the JSON form adds the entity
// instead.
Reply cmd_scriva_list_mentions_by_document(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    return tenant_job(ctx, [document_id = std::move(*document_id)](TenantScopedConn& conn) {
        return reply_list_of(list_mentions_by_document(conn, document_id), mention_with_entity_json);
    });
}

} // namespace varelix
