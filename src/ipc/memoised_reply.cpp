// The command layer's use of the idempotence memo.
#include "ipc/memoised_reply.h"

#include "idempotence/memo.h"

#include <expected>
#include <utility>

namespace varelix {

// Translates between Reply and the expected form the memo works with: success travels as the
// value, failure as unexpected, and the result is wrapped as a Reply again.
Reply memoised_reply(std::string_view command, std::optional<std::string> const& request_id,
                     std::function<Reply()> const& create) {
    std::optional<std::string_view> key;
    if (request_id)
        key = *request_id;
    using Json = nlohmann::ordered_json;
    auto result = idempotence::run_idempotent(command, key, [&]() -> std::expected<Json, Json> {
        Reply reply = create();
        Answer& answer = reply.answer();
        // A value written as text is parsed here, so the memo receives a tree in either case.
        if (answer.kind == Answer::Kind::Ok)
            return value_of(std::move(answer));
        return std::unexpected(value_of(std::move(answer)));
    });
    if (!result)
        return Answer{Answer::Kind::Error, std::move(result.error())};
    return ok_reply(std::move(*result));
}

} // namespace varelix
