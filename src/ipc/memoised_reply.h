// The reply of a create command kept in the idempotence memo: the command layer remembers
// the JSON it answered, so no record needs a reader from JSON just to replay it.
#pragma once

#include "ipc/reply.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varelix {

// Runs `create` at most once per live (command, request id) and answers its reply; a
// repeat answers the remembered success value, a concurrent repeat waits for the first
// call. An error reply is never remembered. Without a request id, or with a malformed one
// (logged), `create` simply runs. `create` answers an Answer, never a job.
[[nodiscard]] Reply memoised_reply(std::string_view command, std::optional<std::string> const& request_id,
                                   std::function<Reply()> const& create);

} // namespace varelix
