// The presentation commands (decks, deck versions, slide overlays and masters): arguments
// in, one operation on the blocking pool, JSON out. No SQL here; the operations live in
// decks, deck_versions and overlays.
#include "deckaro/deck_versions.h"
#include "deckaro/decks.h"
#include "deckaro/overlays.h"
#include "deckaro/wire.h"
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "ipc/version_payloads.h"

namespace varelix {

using namespace deckaro;

// Each command that takes arguments reads them all first and answers with the error of the first
// one that fails, so no job is started for a call that cannot be read. What was read is moved or
// copied into the job's lambda, which therefore holds no reference to the command's locals. The
// job gets a TenantScopedConn, calls one operation and turns its result into a reply: reply_of for
// a single result, reply_list_of for a list, each with the function that makes the JSON where
// there is something to show.
Reply cmd_deckaro_create_deck(CommandContext& ctx, Args const& args) {
    auto input = read_deck_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    // The one command here that goes through memoised_tenant_job. The request id is handed to that
    // call and not captured by the lambda, so insert_deck knows nothing of it.
    return memoised_tenant_job(ctx, std::move(*request_id), [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(insert_deck(conn, input), deck_json);
    });
}

Reply cmd_deckaro_get_deck(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(load_live_deck(conn, id), deck_json);
    });
}

Reply cmd_deckaro_list_decks(CommandContext& ctx, Args const&) {
    // Nothing but the connection reaches list_decks, so the tenant it carries is all that tells
    // whose decks are meant.
    return tenant_job(ctx, [](TenantScopedConn& conn) { return reply_list_of(list_decks(conn), deck_summary_json); });
}

Reply cmd_deckaro_update_deck(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_deck_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    // `mutable` lets the body move the patch out; in a plain lambda the captures are const and
    // std::move would quietly copy. The job is therefore good for one run: a second would find the
    // patch already moved from.
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) mutable {
        auto deck = update_deck(conn, id, std::move(patch));
        if (!deck)
            return error_reply(deck.error());
        // Written out rather than left to reply_of, so that the deck is explicitly moved into
        // deck_json.
        return ok_reply(deck_json(std::move(*deck)));
    });
}

Reply cmd_deckaro_delete_deck(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // No JSON function is passed, as in the other commands that delete or rename: the reply tells
    // only of success or the error.
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(trash_deck(conn, id)); });
}

Reply cmd_deckaro_create_deck_snapshot(CommandContext& ctx, Args const& args) {
    auto input = read_deck_snapshot_input(args, "input");
    if (!input)
        return error_reply(input.error());
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        // deck_snapshot_json is called with one argument here and with two in the commands below,
        // so a lambda picks the form.
        return reply_of(create_deck_snapshot(conn, input), [](DeckSnapshot const& s) { return deck_snapshot_json(s); });
    });
}

Reply cmd_deckaro_auto_deck_snapshot(CommandContext& ctx, Args const& args) {
    auto deck_id = args.text("deckId");
    if (!deck_id)
        return error_reply(deck_id.error());
    // The key is singular here and plural ("withPayloads") in cmd_deckaro_list_deck_snapshots,
    // though the same function reads both; a caller has to send the one that belongs to the
    // command.
    auto payloads = version_payloads_asked(args, "withPayload");
    if (!payloads)
        return error_reply(payloads.error());
    return tenant_job(ctx, [deck_id = std::move(*deck_id), payloads = *payloads](TenantScopedConn& conn) {
        // The choice about payloads reaches only the JSON step; auto_deck_snapshot is not told of
        // it.
        return reply_of(auto_deck_snapshot(conn, deck_id),
                        [payloads](DeckSnapshot const& s) { return deck_snapshot_json(s, payloads); });
    });
}

Reply cmd_deckaro_list_deck_snapshots(CommandContext& ctx, Args const& args) {
    auto deck_id = args.text("deckId");
    if (!deck_id)
        return error_reply(deck_id.error());
    auto payloads = version_payloads_asked(args, "withPayloads");
    if (!payloads)
        return error_reply(payloads.error());
    return tenant_job(ctx, [deck_id = std::move(*deck_id), payloads = *payloads](TenantScopedConn& conn) {
        // The choice is used twice, by the operation that loads the snapshots and by the function
        // that writes them out. Both must get the same value, or the JSON would not match what was
        // loaded.
        return reply_list_of(list_deck_snapshots(conn, deck_id, payloads),
                             [payloads](DeckSnapshot const& s) { return deck_snapshot_json(s, payloads); });
    });
}

Reply cmd_deckaro_rename_deck_snapshot(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto label = args.optional_text("label");
    if (!label)
        return error_reply(label.error());
    // The label goes on just as it was read; no default is put in its place here, so what a label
    // left out means is up to rename_deck_snapshot.
    return tenant_job(ctx, [id = std::move(*id), label = std::move(*label)](TenantScopedConn& conn) {
        return reply_of(rename_deck_snapshot(conn, id, label));
    });
}

Reply cmd_deckaro_restore_deck_snapshot(CommandContext& ctx, Args const& args) {
    auto snapshot_id = args.text("snapshotId");
    if (!snapshot_id)
        return error_reply(snapshot_id.error());
    return tenant_job(ctx, [snapshot_id = std::move(*snapshot_id)](TenantScopedConn& conn) {
        // Answers with the deck, not the snapshot, in the same JSON form as cmd_deckaro_get_deck,
        // so a caller can handle both replies alike.
        return reply_of(restore_deck_snapshot(conn, snapshot_id), deck_json);
    });
}

Reply cmd_deckaro_delete_deck_snapshot(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx,
                      [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(delete_deck_snapshot(conn, id)); });
}

Reply cmd_deckaro_deck_snapshot_summaries(CommandContext& ctx, Args const&) {
    return tenant_job(ctx, [](TenantScopedConn& conn) {
        // The lambda is there to supply the second argument, "deck_id", which the bare function
        // name could not carry.
        return reply_list_of(deck_snapshot_summaries(conn), [](SnapshotSummary const& summary) {
            return snapshot_summary_json(summary, "deck_id");
        });
    });
}

Reply cmd_deckaro_upsert_slide_overlay(CommandContext& ctx, Args const& args) {
    auto input = read_slide_overlay_input(args, "input");
    if (!input)
        return error_reply(input.error());
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(upsert_slide_overlay(conn, input), slide_overlay_json);
    });
}

Reply cmd_deckaro_list_slide_overlays(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    return tenant_job(ctx, [document_id = std::move(*document_id)](TenantScopedConn& conn) {
        return reply_list_of(list_slide_overlays(conn, document_id), slide_overlay_json);
    });
}

Reply cmd_deckaro_delete_slide_overlay(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    // Read after the document id, so a call in which both are wrong is answered with the error for
    // documentId alone. Both are needed, since delete_slide_overlay finds the overlay by the pair.
    auto slide_index = args.int64("slideIndex");
    if (!slide_index)
        return error_reply(slide_index.error());
    return tenant_job(ctx, [document_id = std::move(*document_id), slide_index = *slide_index](TenantScopedConn& conn) {
        return reply_of(delete_slide_overlay(conn, document_id, slide_index));
    });
}

Reply cmd_deckaro_save_settings(CommandContext& ctx, Args const& args) {
    auto input = read_overlay_settings_input(args, "input");
    if (!input)
        return error_reply(input.error());
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        // The reply is made from what save_overlay_settings returns, not from the input, and has
        // the same JSON form as that of cmd_deckaro_load_settings. A change to
        // overlay_settings_json alters both.
        return reply_of(save_overlay_settings(conn, input), overlay_settings_json);
    });
}

Reply cmd_deckaro_load_settings(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    return tenant_job(ctx, [document_id = std::move(*document_id)](TenantScopedConn& conn) {
        return reply_of(load_overlay_settings(conn, document_id), overlay_settings_json);
    });
}

} // namespace varelix
