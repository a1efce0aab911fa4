// Settings, keys and chat inputs of the assistant tests, made through the commands.
#pragma once

#include "mindra/cloud_endpoints.h"
#include "mindra/fake_server.h"
#include "support/session_fixture.h"

#include <nlohmann/json.hpp>

#include <string>

namespace varelix::testing {

inline nlohmann::ordered_json set_mindra(SessionFixture& s, std::string const& level, nlohmann::json providers) {
    nlohmann::json input = {{"level", level}};
    if (!providers.is_null())
        input["providers_json"] = providers.dump();
    return s.ok("cmd_mindra_set_settings", {{"input", input}});
}

inline void set_key(SessionFixture& s, std::string const& provider, std::string const& key) {
    s.ok("cmd_mindra_set_api_key", {{"provider", provider}, {"apiKey", key}});
}

// One user turn asking `text`.
inline nlohmann::json chat_input(std::string const& text, std::string const& task_type = "chat") {
    return {{"messages", {{{"role", "user"}, {"content", {{{"type", "text"}, {"text", text}}}}}}},
            {"task_type", task_type}};
}

inline nlohmann::ordered_json audit_rows(SessionFixture& s) { return s.ok("cmd_mindra_list_audit_log"); }

// Points the hosted providers at `server` for the life of the object.
class ProvidersAt {
public:
    explicit ProvidersAt(FakeServer const& server) {
        mindra::set_cloud_endpoints({server.url() + "/v1/messages", server.url() + "/api/v1/chat/completions"});
    }
    ~ProvidersAt() { mindra::set_cloud_endpoints({}); }
};

} // namespace varelix::testing
