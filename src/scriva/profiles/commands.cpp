// The writing-profile commands: the profile ids are read as a closed choice, so a text that
// is none of the three ends the call at argument reading and nothing is written.
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "scriva/profiles/writing_profile.h"

namespace varelix {

namespace {

using namespace scriva;

std::string profile_text(WritingProfile profile) { return std::string(writing_profile_id(profile)); }

} // namespace

Reply cmd_scriva_set_active_profiles(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    auto texts = args.text_list("profiles");
    if (!texts)
        return error_reply(texts.error());
    std::vector<WritingProfile> profiles;
    for (auto const& text : *texts) {
        auto profile = writing_profile_from_id(text);
        if (!profile)
            return error_reply(args.invalid("profiles", unknown_profile_reason(text)));
        profiles.push_back(*profile);
    }
    return tenant_job(ctx, [document_id = std::move(*document_id), profiles = std::move(profiles)](
                               TenantScopedConn& conn) {
        return reply_list_of(set_active_profiles(conn, document_id, profiles), profile_text);
    });
}

Reply cmd_scriva_list_active_profiles(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    return tenant_job(ctx, [document_id = std::move(*document_id)](TenantScopedConn& conn) {
        return reply_list_of(list_active_profiles(conn, document_id), profile_text);
    });
}

} // namespace varelix
