// The writing-profile commands: the profile ids are read as a closed choice, so a text that
// is none of the three ends the call at argument reading and nothing is written.
#include "ipc/command.h"
#include "scriva/command_support.h"
#include "scriva/profiles/writing_profile.h"

namespace varelix {

namespace {

using namespace scriva;

Reply profiles_reply(std::expected<std::vector<WritingProfile>, CommandError> const& result) {
    if (!result)
        return error_reply(result.error());
    auto out = nlohmann::ordered_json::array();
    for (auto profile : *result)
        out.push_back(std::string(writing_profile_id(profile)));
    return ok_reply(std::move(out));
}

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
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [document_id = std::move(*document_id),
                                               profiles = std::move(profiles)](TenantScopedConn& conn) {
        return profiles_reply(set_active_profiles(conn, document_id, profiles));
    });
}

Reply cmd_scriva_list_active_profiles(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [document_id = std::move(*document_id)](TenantScopedConn& conn) {
        return profiles_reply(list_active_profiles(conn, document_id));
    });
}

} // namespace varelix
