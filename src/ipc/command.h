// Everything a command function needs; include this from src/<module>/commands.cpp.
//
//     Reply cmd_<name>(CommandContext& ctx, Args const& args);
//
// Read the JSON arguments first, then the managed states, returning error_reply(...) at
// the first failure; then answer with ok_reply / error_reply / reply_of, or, for the
// task-and-job mode, with blocking_job([...moved values...] { ...; return reply_of(...); }).
// A command on the session's tenant answers tenant_job(ctx, work) (ipc/tenant_job.h), a
// create command that takes a requestId memoised_tenant_job(ctx, request_id, work).
#pragma once

#include "ipc/args.h"
#include "ipc/command_context.h"
#include "ipc/reply.h"
