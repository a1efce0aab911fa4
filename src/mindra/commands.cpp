// The assistant commands: arguments in, the session's tenant, then one blocking job that
// does the settings, keychain, network and audit work. A model request holds no pooled
// connection: the settings are read with a connection given back before the request.
#include "core/ids.h"
#include "core/secret.h"
#include "core/unicode_text.h"
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "mindra/audit_log.h"
#include "mindra/chat_client.h"
#include "mindra/local_models.h"
#include "mindra/mindra_error.h"
#include "mindra/provider_keys.h"
#include "mindra/settings.h"
#include "mindra/tasks.h"
#include "mindra/url_rules.h"
#include "mindra/wire.h"

namespace varelix {

// Must stay ahead of the first tenant_job<MindraError> below, since a specialization has to be
// declared before the use that would instantiate it.
template <>
struct TenantWire<MindraError> {
    static constexpr JoinFailure join_failure = JOIN_FAILURE;
};

namespace {

using namespace mindra;

// `context` is a snapshot from the start of the call and is what the audit is written with;
// `holder` tells whether a session is open now. The shared pointer keeps the holder alive while
// the job runs.
struct Session {
    std::shared_ptr<TenantContextHolder> holder;
    TenantContext context;
};

// The session's holder and context, or the answer that refuses the call.
std::expected<Session, Reply> open_session(CommandContext& ctx) {
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return std::unexpected(error_reply(holder.error()));
    auto context = (*holder)->tenant_context_current();
    if (!context)
        return std::unexpected(error_reply(MindraError(context.error())));
    return Session{std::move(*holder), std::move(*context)};
}

// For commands that never ask again whether the session is still open, and so need no holder.
std::expected<TenantContext, Reply> session_context(CommandContext& ctx) {
    auto session = open_session(ctx);
    if (!session)
        return std::unexpected(std::move(session.error()));
    return std::move(session->context);
}

// The connection's life ends with this function. Reading the settings inline in a job instead
// would keep it in use during the model request.
std::expected<MindraSettings, MindraError> load_settings(TenantContext const& context) {
    auto conn = db::tenant_scoped_conn(context);
    if (!conn)
        return std::unexpected(MindraError(conn.error()));
    return load_mindra_settings(*conn);
}

// Runs `work(session, settings)` on the blocking pool once the settings are read.
template <typename Work>
Reply settings_job(CommandContext& ctx, Work work) {
    // Done before the job is created, so a call without a session is refused at once and takes no
    // place on the blocking pool.
    auto session = open_session(ctx);
    if (!session)
        return std::move(session.error());
    // The job owns everything it uses; it must not capture `ctx`, which is only known to be valid
    // during the command.
    return blocking_job([session = std::move(*session), work = std::move(work)]() mutable -> Reply {
        auto settings = load_settings(session.context);
        if (!settings)
            return error_reply(settings.error());
        return work(session, *settings);
    });
}

// Runs `work(tenant_hex)` for the keychain commands, after the provider was checked.
template <typename Work>
Reply keychain_job(CommandContext& ctx, Work work) {
    // `work` is handed the whole TenantContext: each caller makes the hex id from it, and
    // cmd_mindra_set_api_key also loads the settings with it.
    auto context = session_context(ctx);
    if (!context)
        return std::move(context.error());
    // `mutable` is required because the callback of cmd_mindra_set_api_key wipes the secret it
    // captured.
    return blocking_job([context = std::move(*context), work = std::move(work)]() mutable -> Reply {
        return work(context);
    });
}

// The origin the OpenAI-compatible key is bound to: the server the settings name now.
std::optional<std::string> current_key_origin(TenantContext const& context) {
    auto settings = load_settings(context);
    if (!settings)
        return std::nullopt;
    auto resolved = resolve_cloud_provider(*settings);
    if (!resolved || !resolved->base_url)
        return std::nullopt;
    return url_origin(*resolved->base_url);
}

} // namespace

Reply cmd_mindra_get_settings(CommandContext& ctx, Args const&) {
    return tenant_job<MindraError>(ctx, [](TenantScopedConn& conn) {
        return reply_of(load_mindra_settings(conn), settings_json);
    });
}

// The arguments are checked before the tenant job starts, so malformed input is answered without a
// connection. A successful save replies in the same JSON form as cmd_mindra_get_settings.
Reply cmd_mindra_set_settings(CommandContext& ctx, Args const& args) {
    auto input = read_settings_input(args);
    if (!input)
        return error_reply(input.error());
    return tenant_job<MindraError>(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(save_mindra_settings(conn, input), settings_json);
    });
}

// The route is chosen inside the job from freshly read settings, so a change of level applies to
// the next chat with no state to refresh.
Reply cmd_mindra_chat(CommandContext& ctx, Args const& args) {
    auto input = read_chat_input(args);
    if (!input)
        return error_reply(input.error());
    return settings_job(ctx, [input = std::move(*input)](Session const& session, MindraSettings const& settings) {
        switch (settings.level) {
        case MindraLevel::N0: return error_reply(assistant_off_error());
        case MindraLevel::N1: return reply_of(local_chat(input, settings), chat_result_json);
        case MindraLevel::N2:
            // The last argument carries a model name on the task route; a chat names none.
            return reply_of(cloud_chat(input, settings, session.context, *session.holder, std::nullopt),
                            chat_result_json);
        }
        // Every current level returns above. A new one needs its own case, because reaching this
        // line is undefined behaviour.
        std::unreachable();
    });
}

Reply cmd_mindra_run_task(CommandContext& ctx, Args const& args) {
    auto input = read_task_input(args);
    if (!input)
        return error_reply(input.error());
    // The level is not tested here, unlike in cmd_mindra_chat: run_mindra_task gets the settings
    // and the session and decides.
    return settings_job(ctx, [input = std::move(*input)](Session const& session, MindraSettings const& settings) {
        return reply_of(run_mindra_task(input, settings, session.context, *session.holder), task_result_json);
    });
}

Reply cmd_mindra_list_local_models(CommandContext& ctx, Args const& args) {
    // Two layers: the outer result fails on a bad argument, the inner optional is empty when the
    // argument was not given.
    auto base_url = args.optional_text("baseUrl");
    if (!base_url)
        return error_reply(base_url.error());
    auto context = session_context(ctx);
    if (!context)
        return std::move(context.error());
    return blocking_job([context = std::move(*context), base_url = std::move(*base_url)]() -> Reply {
        std::optional<MindraSettings> settings;
        // The settings are loaded only when no usable address was given, blank counting as none.
        // An address still being typed can thus be tried without being saved, and a settings error
        // cannot block it.
        if (!base_url || trim_white_space(*base_url).empty()) {
            auto loaded = load_settings(context);
            if (!loaded)
                return error_reply(loaded.error());
            settings = std::move(*loaded);
        }
        // Receives a pointer into the local `settings`, or null when the caller's address is used.
        auto address = local_models_address(base_url, settings ? &*settings : nullptr);
        return reply_of(list_local_models(address));
    });
}

Reply cmd_mindra_has_api_key(CommandContext& ctx, Args const& args) {
    auto name = args.text("provider");
    if (!name)
        return error_reply(name.error());
    // Checked before the session is opened, so an unknown provider name is reported as such even
    // when nobody is signed in.
    auto provider = parse_cloud_provider(*name);
    if (!provider)
        return error_reply(provider.error());
    return keychain_job(ctx, [provider = *provider](TenantContext const& context) {
        return reply_of(has_api_key(to_hex(context.tenant_id), provider));
    });
}

// Takes the key out of the arguments, moves it into a SecretBytes for the trip to the blocking
// pool and stores it there for the tenant.
Reply cmd_mindra_set_api_key(CommandContext& ctx, Args const& args) {
    auto name = args.text("provider");
    if (!name)
        return error_reply(name.error());
    auto key = args.text("apiKey");
    if (!key)
        return error_reply(key.error());
    auto provider = parse_cloud_provider(*name);
    if (!provider) {
        // The key has already been read at this point, so this early return has to wipe it itself.
        wipe_string(*key);
        return error_reply(provider.error());
    }
    auto secret = SecretBytes::take(*key);
    return keychain_job(ctx, [provider = *provider, secret = std::move(secret)](TenantContext const& context) mutable {
        std::string text(secret.view());
        // The captured secret is no longer needed once copied, so it is cleared before the
        // settings and keychain work begins.
        secret.wipe();
        std::optional<std::string> origin;
        // Only this provider has an address that comes from the settings. The origin is taken from
        // the saved settings, so a new server address must be saved before its key is set.
        if (provider == CloudProviderKind::OpenAiCompatible)
            origin = current_key_origin(context);
        return reply_of(set_api_key(to_hex(context.tenant_id), provider, text, origin));
    });
}

Reply cmd_mindra_delete_api_key(CommandContext& ctx, Args const& args) {
    auto name = args.text("provider");
    if (!name)
        return error_reply(name.error());
    auto provider = parse_cloud_provider(*name);
    if (!provider)
        return error_reply(provider.error());
    return keychain_job(ctx, [provider = *provider](TenantContext const& context) {
        return reply_of(delete_api_key(to_hex(context.tenant_id), provider));
    });
}

Reply cmd_mindra_list_audit_log(CommandContext& ctx, Args const& args) {
    // A missing limit is passed on as an empty optional; list_audit_log decides what that means.
    auto limit = args.optional_int64("limit");
    if (!limit)
        return error_reply(limit.error());
    return tenant_job<MindraError>(ctx, [limit = *limit](TenantScopedConn& conn) {
        return reply_list_of(list_audit_log(conn, limit), audit_row_json);
    });
}

Reply cmd_mindra_clear_audit_log(CommandContext& ctx, Args const&) {
    return tenant_job<MindraError>(ctx, [](TenantScopedConn& conn) { return reply_of(clear_audit_log(conn)); });
}

} // namespace varelix
