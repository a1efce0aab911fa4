// Dispatch: the help-window guard, the exact lookup, then the command on the calling thread
// or in its task, and its job on the blocking pool.
//
// Invariants: (1) every call is answered exactly once: deliver() is reached on every path,
// including a command or a job that throws; (2) nothing of a command runs for a call from
// the help window or for an unknown name; (3) a command hands over at most one job, whose
// failure is worded by the command's JoinFailure.
#include "ipc/dispatcher.h"

#include "core/app_error.h"
#include "ipc/args.h"
#include "ipc/command.h"
#include "ipc/shell_texts.h"
#include "ipc/task_runtime.h"
#include "logfile/log.h"

#include <exception>
#include <optional>
#include <string>

namespace varelix {

namespace {

constexpr std::string_view ipc_target = "varelix_desktop_lib::ipc";

// The runtime's descriptions of a command or job that ended without its answer.
constexpr std::string_view COMMAND_FAILED = "command task failed with an exception";
constexpr std::string_view JOB_FAILED = "job failed with an exception";
constexpr std::string_view JOB_RETURNED_JOB = "job handed over a second job";

// Everything the call carries, moved into the task.
struct CallRecord {
    std::string window_label;
    nlohmann::json payload;
    InvokeReply reply;
};

void deliver(InvokeReply& reply, InvokeOutcome outcome) {
    try {
        reply(std::move(outcome));
    } catch (std::exception const& error) {
        log::error(ipc_target, "réponse à l'appel impossible : {}", error.what());
    } catch (...) {
        log::error(ipc_target, "réponse à l'appel impossible");
    }
}

InvokeOutcome outcome_of(Answer answer) {
    if (answer.kind == Answer::Kind::Error)
        return InvokeOutcome::error(value_of(std::move(answer)));
    if (answer.text)
        return InvokeOutcome::ok_text(std::move(*answer.text));
    return InvokeOutcome::ok(std::move(answer.value));
}

InvokeOutcome internal_error(std::string message) {
    return InvokeOutcome::error(wire_error("Internal", message));
}

InvokeOutcome join_failure(JoinFailure failure, std::string_view description) {
    return InvokeOutcome::error(wire_error(failure.kind, std::string(failure.prefix) + std::string(description)));
}

InvokeOutcome run_job(std::string_view command, BlockingJob& job) {
    if (!job.work) {
        log::error(ipc_target, "commande {} : travail bloquant vide", command);
        return join_failure(job.failure, JOB_FAILED);
    }
    try {
        Reply reply = job.work();
        if (!reply.is_job())
            return outcome_of(std::move(reply.answer()));
        log::error(ipc_target, "commande {} : le travail bloquant a rendu un second travail", command);
        return join_failure(job.failure, JOB_RETURNED_JOB);
    } catch (std::exception const& error) {
        log::error(ipc_target, "commande {} : exception dans le travail bloquant : {}", command, error.what());
    } catch (...) {
        log::error(ipc_target, "commande {} : exception dans le travail bloquant", command);
    }
    return join_failure(job.failure, JOB_FAILED);
}

// Where run_command is called from: a thread of the blocking pool runs the job itself.
enum class Runs { OffTheBlockingPool, OnTheBlockingPool };

// Runs the job and answers; what the job captured (a pool handle, a session copy) goes
// before the caller hears back, so nothing of the call is still running once it has its
// answer, not even the last release of a database pool.
void finish_job(std::string_view name, BlockingJob job, InvokeReply answer_to) {
    auto outcome = run_job(name, job);
    job.work = nullptr;
    deliver(answer_to, std::move(outcome));
}

// Runs the command's function on the current thread and answers, or runs or hands over its
// job.
void run_command(App& app, CommandEntry const& entry, CallRecord call, Runs runs) {
    std::optional<Reply> reply;
    try {
        CommandContext context(app, entry.name, call.window_label);
        Args args(entry.name, call.payload, Args::HandedOver{});
        reply.emplace(entry.function(context, args));
    } catch (std::exception const& error) {
        log::error(ipc_target, "commande {} : exception : {}", entry.name, error.what());
    } catch (...) {
        log::error(ipc_target, "commande {} : exception", entry.name);
    }
    if (!reply) {
        deliver(call.reply, internal_error(std::string(COMMAND_FAILED)));
        return;
    }
    if (!reply->is_job()) {
        deliver(call.reply, outcome_of(std::move(reply->answer())));
        return;
    }
    if (runs == Runs::OnTheBlockingPool) {
        finish_job(entry.name, std::move(reply->job()), std::move(call.reply));
        return;
    }
    // The job answers the call itself: the task has nothing left to do after it, and a hop
    // back to the command pool would only add a thread wake-up to every call.
    TaskRuntime::shared().spawn_blocking(
        [name = entry.name, job = std::move(reply->job()), answer_to = std::move(call.reply)]() mutable {
            finish_job(name, std::move(job), std::move(answer_to));
        });
}

} // namespace

std::string to_wire_text(nlohmann::ordered_json const& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string wire_answer_text(InvokeOutcome outcome, std::string_view command) {
    char const* member = outcome.kind == InvokeOutcome::Kind::Ok ? "ok" : "err";
    if (outcome.text) {
        // What the dump of {member: value} writes, without reading the value into a tree. The
        // value's text (a listing of a million cells is 25 MB) is taken, not copied: the insert
        // shifts it along in its own buffer when that has room for the envelope, and otherwise
        // copies it once into a new one, the old let go at once.
        std::string out = std::move(*outcome.text);
        out.insert(0, std::string("{\"").append(member).append("\":"));
        out.push_back('}');
        return out;
    }
    nlohmann::ordered_json envelope;
    envelope[member] = outcome.kind == InvokeOutcome::Kind::NotFound ? nlohmann::ordered_json(ipc::command_not_found_text(command))
                                                                      : std::move(outcome.value);
    return to_wire_text(envelope);
}

void invoke_with_table(std::span<CommandEntry const> table, App& app, std::string_view window_label,
                       std::string_view command, CallBody args, InvokeReply reply) {
    if (window_label == ipc::HELP_WINDOW_LABEL) {
        deliver(reply, InvokeOutcome::error(std::string(ipc::HELP_WINDOW_REFUSAL)));
        return;
    }
    if (window_label == ipc::PROJECTION_WINDOW_LABEL) {
        deliver(reply, InvokeOutcome::error(std::string(ipc::PROJECTION_WINDOW_REFUSAL)));
        return;
    }
    CommandEntry const* entry = find_command(table, command);
    if (!entry) {
        deliver(reply, InvokeOutcome::not_found());
        return;
    }
    if (!entry->function) {
        deliver(reply, internal_error(std::string(NOT_IMPLEMENTED_TEXT)));
        return;
    }
    if (args.repeated) {
        deliver(reply, InvokeOutcome::error(repeated_member_error(entry->name, *args.repeated).to_json()));
        return;
    }
    if (auto too_deep = too_deep_argument(entry->name, args.payload)) {
        deliver(reply, InvokeOutcome::error(too_deep->to_json()));
        return;
    }
    CallRecord call{std::string(window_label), std::move(args.payload), std::move(reply)};
    switch (entry->mode) {
    case ExecutionMode::MainThread:
        run_command(app, *entry, std::move(call), Runs::OffTheBlockingPool);
        return;
    case ExecutionMode::Task:
        TaskRuntime::shared().spawn([&app, entry, call = std::move(call)]() mutable {
            run_command(app, *entry, std::move(call), Runs::OffTheBlockingPool);
        });
        return;
    case ExecutionMode::TaskAndJob:
        // The task's own part (arguments, session) is short and its job follows at once:
        // both run on one thread of the blocking pool, since handing the job from a task
        // thread to a sleeping blocking thread cost a second wake-up, more than the rest
        // of the dispatch together.
        TaskRuntime::shared().spawn_blocking([&app, entry, call = std::move(call)]() mutable {
            run_command(app, *entry, std::move(call), Runs::OnTheBlockingPool);
        });
        return;
    }
    std::unreachable();
}

void invoke_handler(App& app, std::string_view window_label, std::string_view command, CallBody args,
                    InvokeReply reply) {
    invoke_with_table(generated_command_entries(), app, window_label, command, std::move(args), std::move(reply));
}

} // namespace varelix
