// The writing-profile commands: the profile ids are read as a closed choice, so a text that
// is none of the three ends the call at argument reading and nothing is written.
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "scriva/wire.h"

namespace varelix {

using namespace scriva;

Reply cmd_scriva_set_active_profiles(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    auto profiles = read_profiles(args, "profiles");
    if (!profiles)
        return error_reply(profiles.error());
    return tenant_job(ctx,
                      [document_id = std::move(*document_id), profiles = std::move(*profiles)](TenantScopedConn& conn) {
                          return reply_list_of(set_active_profiles(conn, document_id, profiles), profile_json);
                      });
}

Reply cmd_scriva_list_active_profiles(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    return tenant_job(ctx, [document_id = std::move(*document_id)](TenantScopedConn& conn) {
        return reply_list_of(list_active_profiles(conn, document_id), profile_json);
    });
}

} // namespace varelix
