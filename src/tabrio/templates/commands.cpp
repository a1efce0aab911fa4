// The template commands: the gallery's listing (no session, no database) and a workbook
// made from one template, remembered under its requestId.
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "tabrio/record_json.h"
#include "tabrio/templates/instantiate.h"
#include "tabrio/templates/registry.h"
#include "tabrio/templates/summary_json.h"

namespace varelix {

using namespace tabrio;

// Answers two commands by handing the work to the registry and to tabrio_instantiate_template, and
// turning the outcome into a JSON reply. Listing ignores its context and arguments and reports an
// unreadable registry as an error. Creation checks its arguments in order, the first bad one
// ending the command before any job starts.
Reply cmd_tabrio_list_templates(CommandContext&, Args const&) {
    auto templates = template_registry();
    if (!templates)
        return error_reply(templates.error());
    return ok_reply(json_array(*templates, &template_summary_json));
}

Reply cmd_tabrio_create_from_template(CommandContext& ctx, Args const& args) {
    auto template_id = args.text("templateId");
    if (!template_id)
        return error_reply(template_id.error());
    auto name = args.text("spreadsheetName");
    if (!name)
        return error_reply(name.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    // The job owns its two strings through the captures, so it doesn't depend on the lifetime of
    // this function's locals.
    return memoised_tenant_job(
        ctx, std::move(*request_id),
        [template_id = std::move(*template_id), name = std::move(*name)](TenantScopedConn& conn) {
            return reply_of(tabrio_instantiate_template(conn, template_id, name), spreadsheet_json);
        });
}

} // namespace varelix
