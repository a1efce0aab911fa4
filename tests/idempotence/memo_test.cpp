// The idempotence memo with a hand-moved clock: repeats within 120 s answer the first
// result, concurrent repeats create once, failures are never kept, and the 257th key
// pushes the oldest out.
#include "core/app_error.h"
#include "idempotence/memo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace varelix::idempotence {
namespace {

using namespace std::chrono_literals;
using Result = std::expected<nlohmann::ordered_json, AppError>;

class MemoTest : public ::testing::Test {
protected:
    // The clock reads m_now anew at each call, so a test moves time by changing the field. The
    // field is declared after the memo and set after it, so the clock can be read only once the
    // fixture is built.
    IdempotenceMemo memo{[this] { return m_now; }};
    IdempotenceMemo::Clock::time_point m_now = IdempotenceMemo::Clock::time_point(1000s);
    int m_creates = 0;

    // A create that numbers the objects it makes.
    Result create_once(std::string_view command, std::optional<std::string_view> request_id) {
        // The number tells whether an answer is a remembered object or a new one.
        return memo.run(command, request_id, [&]() -> Result {
            ++m_creates;
            nlohmann::ordered_json object;
            object["id"] = m_creates;
            return object;
        });
    }
};

TEST_F(MemoTest, RepeatWithin120SecondsAnswersTheFirstObject) {
    auto first = create_once("cmd_notella_create_note", "req-1");
    // One second short of the limit. This repeat must not extend the life of the entry, which the
    // next step relies on.
    m_now += 119s;
    auto repeat = create_once("cmd_notella_create_note", "req-1");
    EXPECT_EQ(m_creates, 1);
    EXPECT_EQ(*repeat, *first);

    m_now += 1s; // 120 s after the first call: expired, whatever the use in between
    auto late = create_once("cmd_notella_create_note", "req-1");
    EXPECT_EQ(m_creates, 2);
    EXPECT_NE(*late, *first);
}

// The same request id under two commands makes two objects, since the command is part of the key.
TEST_F(MemoTest, KeysDifferByCommandName) {
    create_once("cmd_notella_create_note", "same");
    create_once("cmd_kalora_create_event", "same");
    EXPECT_EQ(m_creates, 2);
}

TEST_F(MemoTest, RequestIdsOutsideTheAcceptedFormRunWithoutTheMemo) {
    // In turn: empty, one character over the limit of 64, a blank, a letter outside ASCII and a
    // control character. The last literal is split because b would otherwise be read as a further
    // hex digit.
    for (std::string id : {std::string(), std::string(65, 'a'), std::string("a b"), std::string("é"),
                           std::string("a\x1f" "b")}) {
        int before = m_creates;
        create_once("cmd_notella_create_note", id);
        create_once("cmd_notella_create_note", id);
        EXPECT_EQ(m_creates, before + 2) << id;
    }
    EXPECT_EQ(memo.size(), 0u);
    int before = m_creates;
    create_once("cmd_notella_create_note", std::string(64, 'Z'));
    create_once("cmd_notella_create_note", "A-z_09");
    create_once("cmd_notella_create_note", std::string(64, 'Z'));
    create_once("cmd_notella_create_note", std::nullopt);
    create_once("cmd_notella_create_note", std::nullopt);
    // The two accepted ids create once each, the repeat of the long one is answered from the memo,
    // and the two calls without an id create each time: 1 + 1 + 0 + 2.
    EXPECT_EQ(m_creates, before + 4);
}

TEST_F(MemoTest, FailedCreateKeepsNothing) {
    int attempts = 0;
    auto failing = [&]() -> Result {
        ++attempts;
        return std::unexpected(AppError::db("disk I/O error"));
    };
    // The failure is returned to the caller, and the same key then runs its create as if it were
    // new.
    EXPECT_FALSE(memo.run("cmd_scriva_create_document", "r", failing));
    auto retried = create_once("cmd_scriva_create_document", "r");
    ASSERT_TRUE(retried);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(m_creates, 1);
}

TEST_F(MemoTest, ConcurrentRepeatWaitsAndAnswersTheFirstObject) {
    std::promise<void> first_started;
    std::promise<void> let_first_finish;
    std::atomic<int> creates = 0;
    auto slow_create = [&]() -> Result {
        // Only the first run waits. If the repeat ran the create too, it would get number 2 and
        // return, so the test would fail on the count and not hang.
        int number = ++creates;
        if (number == 1) {
            first_started.set_value();
            let_first_finish.get_future().wait();
        }
        return nlohmann::ordered_json{{"id", number}};
    };
    // The async policy is needed: a deferred task would not start before get, and the wait on
    // first_started would never end.
    auto first = std::async(std::launch::async, [&] { return memo.run("cmd_bi_create_dashboard", "k", slow_create); });
    // Makes sure that the first call is inside its create before the second one starts.
    first_started.get_future().wait();
    auto second = std::async(std::launch::async, [&] { return memo.run("cmd_bi_create_dashboard", "k", slow_create); });
    // The repeat is now blocked on the slot (or about to be); the first one ends after it.
    std::this_thread::sleep_for(50ms);
    let_first_finish.set_value();
    auto a = first.get();
    auto b = second.get();
    EXPECT_EQ(creates.load(), 1);
    EXPECT_EQ(*a, *b);
}

TEST_F(MemoTest, At256KeysTheOldestGoesFirst) {
    for (int i = 0; i < 256; ++i) {
        create_once("cmd_kalora_create_event", "k" + std::to_string(i));
        // Gives each key its own age, so the oldest is well defined. The 256 ms in all stay far
        // below the 120 s after which entries expire.
        m_now += 1ms;
    }
    EXPECT_EQ(memo.size(), 256u);
    create_once("cmd_kalora_create_event", "new"); // pushes k0 out
    EXPECT_EQ(memo.size(), 256u);
    EXPECT_EQ(m_creates, 257);

    create_once("cmd_kalora_create_event", "k255"); // still there
    EXPECT_EQ(m_creates, 257);
    create_once("cmd_kalora_create_event", "k0"); // gone: created again (and k1 leaves)
    EXPECT_EQ(m_creates, 258);
    // Making k0 again pushed out k1, so this is a new create as well.
    create_once("cmd_kalora_create_event", "k1");
    EXPECT_EQ(m_creates, 259);
}

TEST_F(MemoTest, ForgetAllMakesRepeatsCreateAgain) {
    create_once("cmd_plan_action_create_action", "x");
    memo.forget_all();
    // The clock has not moved, so expiry cannot be the reason for the second create.
    create_once("cmd_plan_action_create_action", "x");
    EXPECT_EQ(m_creates, 2);
}

TEST_F(MemoTest, UnreadableRememberedValueIsReplacedByANewCreate) {
    // The slot is held here while the memo runs, so the value that the run writes can be read from
    // it afterwards.
    auto slot = memo.slot("cmd_tabrio_create_sheet", "s");
    slot->value = nlohmann::ordered_json("not an object");
    int creates = 0;
    // A string does not read back as this result type.
    auto reply = memo.run("cmd_tabrio_create_sheet", "s", [&]() -> std::expected<std::map<std::string, int>, AppError> {
        ++creates;
        return std::map<std::string, int>{{"id", 1}};
    });
    ASSERT_TRUE(reply);
    EXPECT_EQ(creates, 1);
    // The new object has taken the place of the unreadable value in the same slot.
    EXPECT_EQ(slot->value->dump(), R"({"id":1})");
}

} // namespace
} // namespace varelix::idempotence
