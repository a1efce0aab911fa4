// The account commands: read the arguments and states, move passwords into wiping
// buffers, run one operation (on the blocking pool where it touches files, keys or the
// database), fill the tenant holder after a session opened, and map the result.
#include "auth/commands.h"

#include "auth/account_checks.h"
#include "auth/auth_state.h"
#include "auth/log_targets.h"
#include "auth/operations.h"
#include "auth/session_end.h"
#include "db/tenant_context_holder.h"
#include "logfile/log.h"

namespace varelix {

namespace {

// Turns front-end requests for accounts and sessions into calls on the auth operations, and their
// outcomes into replies. A command checks its inputs one at a time and answers with the first
// failure, so nothing has started when an argument or state is refused. Work that goes to
// blocking_job owns its inputs through the lambda's captures, because it must not depend on `ctx`
// or `args`. Creation, login, recovery and password change install the tenant context only after
// the operation succeeded and before they answer. Commands that answer with a profile share one
// mapping from result to reply.
Reply profile_reply(std::expected<UserProfile, AuthError> const& result) {
    if (!result)
        return error_reply(result.error());
    return ok_reply(profile_to_json(*result));
}

} // namespace

Reply cmd_auth_is_first_launch(CommandContext& ctx, Args const&) {
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    // Answers from the key files in the auth folder, not from the session: a user who is merely
    // logged out is not on a first launch. It runs directly, without blocking_job.
    return ok_reply(key_files_missing((*state)->auth_dir()));
}

Reply cmd_auth_is_authenticated(CommandContext& ctx, Args const&) {
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    // Having no session is an ordinary answer here; an error reply only means that the state could
    // not be obtained.
    return ok_reply(auth_state_has_session(**state));
}

Reply cmd_auth_create_user(CommandContext& ctx, Args const& args) {
    // The order of the reads decides which fault is reported: with both the e-mail and the
    // password missing, the reply is about the e-mail.
    auto email = args.text("email");
    if (!email)
        return error_reply(email.error());
    auto display_name = args.text("displayName");
    if (!display_name)
        return error_reply(display_name.error());
    auto password_text = args.text("password");
    if (!password_text)
        return error_reply(password_text.error());
    // Wrapped before the states are looked up, so an early return below already destroys the
    // password through its wiping buffer.
    auto password = SecretBytes::take(*password_text);
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    // `mutable` is needed because the body moves the password out of its capture; a const capture
    // could not be handed over. That also makes the job good for a single run.
    return blocking_job([state = *state, holder = *holder, email = std::move(*email),
                         display_name = std::move(*display_name), password = std::move(password)]() mutable -> Reply {
        auto created = create_user(*state, email, display_name, std::move(password));
        if (!created)
            return error_reply(created.error());
        // Reached only with a created account, and done before the reply, so the front end does
        // not hear of success while the holder is still to be filled.
        install_tenant_context(*state, *holder);
        return ok_reply(create_user_result_to_json(*created));
    });
}

Reply cmd_auth_login(CommandContext& ctx, Args const& args) {
    auto email = args.text("email");
    if (!email)
        return error_reply(email.error());
    auto password_text = args.text("password");
    if (!password_text)
        return error_reply(password_text.error());
    auto password = SecretBytes::take(*password_text);
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    return blocking_job([state = *state, holder = *holder, email = std::move(*email),
                         password = std::move(password)]() mutable -> Reply {
        // The e-mail is only lent to login, while the password is given away and must not be read
        // after this call.
        auto profile = login(*state, email, std::move(password));
        if (!profile) {
            // Only the error's display text is passed to the log; the e-mail and password are left
            // out of the message.
            log::warn(auth_commands_target, "connexion refusée : {}", auth_error_display(profile.error()));
            return error_reply(profile.error());
        }
        install_tenant_context(*state, *holder);
        return profile_reply(profile);
    });
}

Reply cmd_auth_restore_with_recovery(CommandContext& ctx, Args const& args) {
    auto phrase_text = args.text("recoveryPhrase");
    if (!phrase_text)
        return error_reply(phrase_text.error());
    // The phrase gets the same wiping buffer as a password, and gets it before the new password is
    // read, so a missing `newPassword` already finds it wrapped.
    auto phrase = SecretBytes::take(*phrase_text);
    auto password_text = args.text("newPassword");
    if (!password_text)
        return error_reply(password_text.error());
    auto new_password = SecretBytes::take(*password_text);
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    return blocking_job([state = *state, holder = *holder, phrase = std::move(phrase),
                         new_password = std::move(new_password)]() mutable -> Reply {
        // The phrase is passed as a view into the capture, which therefore has to outlive the
        // call; the new password is moved in instead.
        auto profile = restore_with_recovery(*state, phrase.view(), std::move(new_password));
        if (!profile) {
            log::warn(auth_commands_target, "restauration par phrase de secours refusée : {}",
                      auth_error_display(profile.error()));
            return error_reply(profile.error());
        }
        install_tenant_context(*state, *holder);
        return profile_reply(profile);
    });
}

Reply cmd_auth_get_profile(CommandContext& ctx, Args const&) {
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    // No tenant holder is fetched, since reading the profile installs no context.
    return blocking_job([state = *state]() -> Reply { return profile_reply(get_profile(*state)); });
}

Reply cmd_auth_update_profile(CommandContext& ctx, Args const& args) {
    // Only a failed read stops the command. Whether a value is present is not tested here; it goes
    // on to update_profile as it was read.
    auto display_name = args.optional_text("displayName");
    if (!display_name)
        return error_reply(display_name.error());
    auto email = args.optional_text("email");
    if (!email)
        return error_reply(email.error());
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    return blocking_job([state = *state, display_name = std::move(*display_name), email = std::move(*email)]() mutable
                        -> Reply { return profile_reply(update_profile(*state, std::move(display_name), std::move(email))); });
}

Reply cmd_auth_change_password(CommandContext& ctx, Args const& args) {
    auto old_text = args.text("oldPassword");
    if (!old_text)
        return error_reply(old_text.error());
    auto old_password = SecretBytes::take(*old_text);
    auto new_text = args.text("newPassword");
    if (!new_text)
        return error_reply(new_text.error());
    auto new_password = SecretBytes::take(*new_text);
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    return blocking_job([state = *state, holder = *holder, old_password = std::move(old_password),
                         new_password = std::move(new_password)]() mutable -> Reply {
        // Both passwords are consumed by the call. On failure the job returns before touching the
        // holder, so the context installed earlier stays as this command found it.
        auto changed = change_password(*state, std::move(old_password), std::move(new_password));
        if (!changed)
            return error_reply(changed.error());
        install_tenant_context(*state, *holder);
        return ok_reply();
    });
}

Reply cmd_auth_logout(CommandContext& ctx, Args const&) {
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    // Both states are obtained before anything ends: without the holder the command fails and
    // end_session is not called, rather than closing half of the session.
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    return reply_of(end_session(**state, **holder));
}

} // namespace varelix
