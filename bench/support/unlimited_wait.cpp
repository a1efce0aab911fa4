// Linked into every benchmark program: a benchmark times its call however long the answer
// takes, where a test would give up after its limit.
#include "support/call.h"

namespace {

[[maybe_unused]] bool const waits_without_limit = (varelix::testing::wait_for_answers_without_limit(), true);

} // namespace
