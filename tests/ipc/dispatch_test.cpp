// The calling convention through the dispatcher, with commands made for the test: where
// each mode runs, the module convention (arguments, then the session, then one job), and
// the answers of commands and jobs that fail.
#include "core/app_error.h"
#include "db/tenant_context_holder.h"
#include "ipc/command.h"
#include "ipc/dispatcher.h"

#include "support/call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace varelix;
using varelix::testing::call_in_table;
using varelix::testing::PendingCall;
using Json = nlohmann::json;

namespace {

// Guards the two thread ids below, which are written on pool threads and read on the test's own
// thread.
std::mutex g_threads_mutex;
// Holds only the latest command's thread, since each noting command overwrites it. A test has to
// read it before making its next call.
std::thread::id g_command_thread;
std::thread::id g_job_thread;
// Counts over the whole process and is never reset, so a test compares it with a value taken
// beforehand.
std::atomic<int> g_jobs_started{0};

void note_thread(std::thread::id& slot) {
    std::lock_guard lock(g_threads_mutex);
    slot = std::this_thread::get_id();
}
// Takes the slot by reference so that the read itself happens under the lock, and hands back a
// copy.
std::thread::id noted(std::thread::id const& slot) {
    std::lock_guard lock(g_threads_mutex);
    return slot;
}

// Listed in the table under two names, one for the main thread and one as a task. With the same
// body behind both, a difference in thread can only come from the mode.
Reply cmd_fake_echo(CommandContext& ctx, Args const& args) {
    note_thread(g_command_thread);
    auto name = args.text("name");
    if (!name)
        return error_reply(name.error());
    nlohmann::ordered_json out;
    out["name"] = *name;
    out["window"] = std::string(ctx.window_label());
    return ok_reply(out);
}

Reply cmd_fake_nothing(CommandContext&, Args const&) {
    note_thread(g_command_thread);
    return ok_reply();
}

Reply cmd_fake_job(CommandContext&, Args const& args) {
    note_thread(g_command_thread);
    auto count = args.uint32("count");
    // A bad count such as -1 returns here, before a job exists.
    if (!count)
        return error_reply(count.error());
    // The job runs after this function has returned, so it takes the number by value; a reference
    // to the local `count` would dangle.
    return blocking_job([count = *count] {
        note_thread(g_job_thread);
        return ok_reply(count * 2);
    });
}

// The module convention: JSON arguments, then the tenant holder, then the session check in
// the task, and only then one job.
Reply cmd_fake_module(CommandContext& ctx, Args const& args) {
    auto item_id = args.text("itemId");
    if (!item_id)
        return error_reply(item_id.error());
    // The key matches the name before the colon in this command's table entry, and the type
    // matches the part after it.
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    auto tenant = (*holder)->tenant_context_current();
    // Wrapping the error in CommandError makes it reach the page as an object with a kind,
    // {"kind":"SessionRequired"}, not as a plain string like the argument errors.
    if (!tenant)
        return error_reply(CommandError(tenant.error()));
    return blocking_job([] {
        // Counted inside the job and not in the command, so the counter moves only if the job
        // really starts.
        ++g_jobs_started;
        return ok_reply();
    });
}

// No test registers this type, which makes the lookup of its state fail every time.
struct NeverRegistered {};

Reply cmd_fake_unmanaged(CommandContext& ctx, Args const& args) {
    // A missing path is fine and the command goes on to the state; a path of the wrong type ends
    // it here. That lets a test choose which of the two errors comes first.
    auto path = args.optional_text("path");
    if (!path)
        return error_reply(path.error());
    auto watcher = ctx.state<NeverRegistered>("watcher");
    if (!watcher)
        return error_reply(watcher.error());
    return ok_reply();
}

Reply cmd_fake_throws(CommandContext&, Args const&) { throw std::runtime_error("boom"); }

Reply cmd_fake_job_throws(CommandContext&, Args const&) {
    // The return type must be written out, since a body that only throws would be deduced as void.
    // The text of the exception must not show in the answer, which says only that the job failed.
    return blocking_job([]() -> Reply { throw std::runtime_error("secret detail"); });
}

Reply cmd_fake_storage_job_throws(CommandContext&, Args const&) {
    // An int is not a std::exception, so this covers handlers that catch only that type. The extra
    // argument changes the start of the message from "task join:" to "task join error:".
    return blocking_job([]() -> Reply { throw 42; }, APP_JOIN_FAILURE);
}

Reply cmd_fake_job_returns_job(CommandContext&, Args const&) {
    // The job's own reply is another job. The dispatcher must answer this with an error instead of
    // leaving the caller waiting.
    return blocking_job([] { return blocking_job([] { return ok_reply(); }); });
}

Reply cmd_fake_plain_error(CommandContext&, Args const&) { return error_text_reply("texte du shell"); }

// A value written by the command itself, as a long listing writes its rows.
Reply cmd_fake_text_job(CommandContext&, Args const&) {
    return blocking_job([] { return ok_text_reply(R"([{"a":"\"é\"","b":null},2])"); });
}

// Waits (bounded) until two calls are inside at once, so a test can show they overlap.
std::mutex g_meeting_mutex;
std::condition_variable g_meeting;
// Guarded by g_meeting_mutex and only ever counted up, so a test sets it back to zero before using
// the meeting.
int g_present = 0;

Reply cmd_fake_meet(CommandContext&, Args const& args) {
    auto tag = args.int64("tag");
    if (!tag)
        return error_reply(tag.error());
    std::unique_lock lock(g_meeting_mutex);
    ++g_present;
    g_meeting.notify_all();
    // Waiting releases the lock, which lets the second call in. The first sees 1 and waits, the
    // second raises it to 2 and passes at once, and the first wakes to met = true. If calls ran
    // one after the other, the first would give up after ten seconds with met = false.
    bool met = g_meeting.wait_for(lock, std::chrono::seconds(10), [] { return g_present >= 2; });
    // The ordered type keeps tag before met in the output; plain Json sorts its keys and would put
    // met first, which the expected text does not.
    nlohmann::ordered_json out;
    out["tag"] = *tag;
    out["met"] = met;
    return ok_reply(out);
}

std::span<CommandEntry const> fake_table() {
    // Built once and kept for the life of the process, so the returned span stays valid.
    static std::vector<CommandEntry> const entries = [] {
        std::vector<CommandEntry> list = {
            {"cmd_fake_echo", ExecutionMode::MainThread, "", &cmd_fake_echo},
            {"cmd_fake_echo_task", ExecutionMode::Task, "", &cmd_fake_echo},
            {"cmd_fake_nothing", ExecutionMode::Task, "", &cmd_fake_nothing},
            {"cmd_fake_job", ExecutionMode::TaskAndJob, "", &cmd_fake_job},
            {"cmd_fake_module", ExecutionMode::TaskAndJob, "tenantHolder:TenantContextHolder", &cmd_fake_module},
            {"cmd_fake_unmanaged", ExecutionMode::Task, "watcher:NeverRegistered", &cmd_fake_unmanaged},
            {"cmd_fake_throws", ExecutionMode::Task, "", &cmd_fake_throws},
            {"cmd_fake_main_throws", ExecutionMode::MainThread, "", &cmd_fake_throws},
            {"cmd_fake_job_throws", ExecutionMode::TaskAndJob, "", &cmd_fake_job_throws},
            {"cmd_fake_storage_job_throws", ExecutionMode::TaskAndJob, "", &cmd_fake_storage_job_throws},
            {"cmd_fake_job_returns_job", ExecutionMode::TaskAndJob, "", &cmd_fake_job_returns_job},
            {"cmd_fake_plain_error", ExecutionMode::MainThread, "", &cmd_fake_plain_error},
            {"cmd_fake_text_job", ExecutionMode::TaskAndJob, "", &cmd_fake_text_job},
            {"cmd_fake_meet", ExecutionMode::Task, "", &cmd_fake_meet},
            {"cmd_fake_todo", ExecutionMode::TaskAndJob, "", nullptr},
        };
        // The list above is grouped by topic; sorting gives it the byte order that the generated
        // table also has.
        std::sort(list.begin(), list.end(), [](auto const& a, auto const& b) { return a.name < b.name; });
        return list;
    }();
    return entries;
}

std::string wire(InvokeOutcome const& outcome) {
    char const* kind = outcome.kind == InvokeOutcome::Kind::Ok      ? "ok "
                       : outcome.kind == InvokeOutcome::Kind::Error ? "err "
                                                                    : "not found";
    // NotFound has no value worth printing, so its word stands alone; the other kinds are followed
    // by their wire text.
    return kind + (outcome.kind == InvokeOutcome::Kind::NotFound ? "" : to_wire_text(outcome.value));
}

// Each test gets a new fixture and with it a new App, so a state registered in one test is not
// there in the next.
class Dispatch : public ::testing::Test {
protected:
    std::string call(std::string_view command, Json args, std::string_view label = "main") {
        // The answer is awaited before this returns, so calls that must overlap or be checked for
        // immediacy cannot go through here.
        auto outcome = call_in_table(fake_table(), app, command, std::move(args), label);
        return outcome ? wire(*outcome) : "no answer";
    }
    App app;
};

} // namespace

TEST_F(Dispatch, MainThreadCommandsAnswerInsideTheCallOnTheCallingThread) {
    PendingCall pending;
    invoke_with_table(fake_table(), app, "main", "cmd_fake_echo", Json{{"name", "x"}}, pending.reply());
    // A wait of zero seconds proves the answer was given before invoke_with_table returned.
    // Waiting longer would also accept a late answer.
    ASSERT_EQ(pending.future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(wire(pending.future.get()), R"(ok {"name":"x","window":"main"})");
    EXPECT_EQ(noted(g_command_thread), std::this_thread::get_id());
}

// A task-and-job command's own part and its job share one thread of the blocking pool: a
// second hop between pools would only add a thread wake-up.
TEST_F(Dispatch, TaskCommandsAndTheirJobsRunOffTheCallingThread) {
    EXPECT_EQ(call("cmd_fake_echo_task", Json{{"name", "y"}}), R"(ok {"name":"y","window":"main"})");
    EXPECT_NE(noted(g_command_thread), std::this_thread::get_id());

    EXPECT_EQ(call("cmd_fake_job", Json{{"count", 21}}), "ok 42");
    EXPECT_NE(noted(g_command_thread), std::this_thread::get_id());
    // Compares the two noted ids with each other, because being off the calling thread would also
    // be true of two different pool threads.
    EXPECT_EQ(noted(g_job_thread), noted(g_command_thread));
}

TEST_F(Dispatch, ACommandThatReturnsNothingResolvesWithNull) {
    EXPECT_EQ(call("cmd_fake_nothing", Json::object()), "ok null");
}

TEST_F(Dispatch, ArgumentAndStateFailuresAnswerTheShellTextsAsJsonStrings) {
    EXPECT_EQ(call("cmd_fake_job", Json{{"count", -1}}),
              R"(err "invalid args `count` for command `cmd_fake_job`: invalid value: integer `-1`, expected u32")");
    // An array payload has no keys, so the required argument counts as missing.
    EXPECT_EQ(call("cmd_fake_echo", Json::array()),
              R"(err "invalid args `name` for command `cmd_fake_echo`: command cmd_fake_echo missing required key name")");
    EXPECT_EQ(call("cmd_fake_unmanaged", Json::object()),
              R"(err "state not managed for key `watcher` on command `cmd_fake_unmanaged`: no state of this type was registered")");
    // The arguments come first: a bad argument is reported even though the state is missing too.
    EXPECT_EQ(call("cmd_fake_unmanaged", Json{{"path", 3}}),
              R"(err "invalid args `path` for command `cmd_fake_unmanaged`: invalid type: integer `3`, expected a string")");
    EXPECT_EQ(call("cmd_fake_plain_error", Json::object()), R"(err "texte du shell")");
}

TEST_F(Dispatch, ModuleCommandWithoutSessionAnswersSessionRequiredAndStartsNoJob) {
    // The holder is registered but nobody has logged in. Without this line the call would stop at
    // the missing state and never reach the session check.
    app.states.emplace<TenantContextHolder>();
    int jobs_before = g_jobs_started;
    EXPECT_EQ(call("cmd_fake_module", Json{{"itemId", "abc"}}), R"(err {"kind":"SessionRequired"})");
    // Arguments are read before the session is checked.
    EXPECT_EQ(call("cmd_fake_module", Json::object()),
              R"(err "invalid args `itemId` for command `cmd_fake_module`: command cmd_fake_module missing required key itemId")");
    EXPECT_EQ(g_jobs_started, jobs_before);
}

TEST_F(Dispatch, FailingCommandsAndJobsStillAnswerInternal) {
    struct Case {
        char const* command;
        char const* want;
    } const cases[] = {
        {"cmd_fake_throws", R"(err {"kind":"Internal","message":"command task failed with an exception"})"},
        {"cmd_fake_main_throws", R"(err {"kind":"Internal","message":"command task failed with an exception"})"},
        {"cmd_fake_job_throws", R"(err {"kind":"Internal","message":"task join: job failed with an exception"})"},
        {"cmd_fake_storage_job_throws",
         R"(err {"kind":"Internal","message":"task join error: job failed with an exception"})"},
        {"cmd_fake_job_returns_job", R"(err {"kind":"Internal","message":"task join: job handed over a second job"})"},
        {"cmd_fake_todo", R"(err {"kind":"Internal","message":"non implémenté"})"},
    };
    // Calls go in table order with an empty object, which suffices because none of these commands
    // reads an argument.
    for (auto const& c : cases)
        EXPECT_EQ(call(c.command, Json::object()), c.want) << c.command;
}

// What the window bridge and the harness send: a value written as text goes as it stands,
// in the bytes the same value answered as a tree would have.
TEST_F(Dispatch, AnswersReachThePageAsOneEnvelopeWhetherTreeOrText) {
    struct Case {
        char const* command;
        Json args;
        char const* want;
    } const cases[] = {
        {"cmd_fake_text_job", Json::object(), R"({"ok":[{"a":"\"é\"","b":null},2]})"},
        {"cmd_fake_echo", Json{{"name", "\"é\""}}, R"({"ok":{"name":"\"é\"","window":"main"}})"},
        {"cmd_fake_job", Json{{"count", -1}},
         R"({"err":"invalid args `count` for command `cmd_fake_job`: invalid value: integer `-1`, expected u32"})"},
        {"cmd_fake_ech", Json::object(), R"({"err":"Command cmd_fake_ech not found"})"},
    };
    for (auto const& c : cases) {
        auto outcome = call_in_table(fake_table(), app, c.command, c.args);
        ASSERT_TRUE(outcome) << c.command;
        // The command name is passed along because a NotFound outcome does not carry it, while its
        // text needs it.
        EXPECT_EQ(wire_answer_text(*outcome, c.command), c.want) << c.command;
        // Read back as a tree, the value is the one the text holds.
        if (outcome->kind != InvokeOutcome::Kind::NotFound) {
            // Takes the value of the envelope's single member, whether its key is ok or err, and
            // compares it as a tree. NotFound is left out since its text exists only in the
            // envelope.
            EXPECT_EQ(Json(outcome->json()), Json::parse(c.want).begin().value()) << c.command;
        }
    }
    // Shows that the value really travelled as text; the comparisons above would pass just as well
    // if it had been turned into a tree on the way.
    EXPECT_TRUE(call_in_table(fake_table(), app, "cmd_fake_text_job", Json::object())->text);
}

TEST_F(Dispatch, TheHelpWindowIsRefusedBeforeAnyLookupAndUnknownNamesAreNotAnswered) {
    EXPECT_EQ(call("cmd_fake_echo", Json{{"name", "x"}}, "aide"), R"(err "commande refusée depuis la fenêtre d'aide")");
    // An unknown name gets the same refusal, so the help window cannot tell from the answer
    // whether a command exists.
    EXPECT_EQ(call("cmd_nope", Json::object(), "aide"), R"(err "commande refusée depuis la fenêtre d'aide")");
    EXPECT_EQ(call("cmd_fake_ech", Json::object()), "not found");
    EXPECT_EQ(call("cmd_fake_echo", Json{{"name", "x"}}, "AIDE"), R"(ok {"name":"x","window":"AIDE"})");
}

TEST_F(Dispatch, TwoCallsOfOneCommandRunAtTheSameTimeAndEachGetsItsOwnAnswer) {
    {
        // Jobs from an earlier run may have left the count at 2, which would let a single call
        // pass as a meeting.
        std::lock_guard lock(g_meeting_mutex);
        g_present = 0;
    }
    PendingCall first, second;
    // Both calls are started before either answer is awaited; waiting for the first here would
    // keep them from meeting.
    invoke_with_table(fake_table(), app, "main", "cmd_fake_meet", Json{{"tag", 1}}, first.reply());
    invoke_with_table(fake_table(), app, "main", "cmd_fake_meet", Json{{"tag", 2}}, second.reply());
    auto a = first.wait();
    auto b = second.wait();
    ASSERT_TRUE(a && b);
    // The tag ties each answer to its own call, and met is true on both sides only when they were
    // inside together.
    EXPECT_EQ(wire(*a), R"(ok {"tag":1,"met":true})");
    EXPECT_EQ(wire(*b), R"(ok {"tag":2,"met":true})");
}
