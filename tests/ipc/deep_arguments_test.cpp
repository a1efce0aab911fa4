// Values nested deeper than the readers can walk: refused as argument errors before any
// command reads them, without recursion, while every depth up to the limit still reaches
// the command.
#include "db/tenant_context_holder.h"
#include "ipc/args.h"
#include "app/app.h"

#include "support/call.h"

#include <gtest/gtest.h>

#include <string>

using namespace varelix;
using varelix::testing::error_value;
using Json = nlohmann::json;

namespace {

// Arrays `depth` levels deep, built by the parser (which does not recurse) so that the
// test itself never walks the value recursively.
Json payload_with(std::string const& key, std::size_t depth) {
    return Json::parse("{\"" + key + "\":" + std::string(depth, '[') + std::string(depth, ']') + "}");
}

} // namespace

TEST(DeepArguments, TooDeepIsAnArgumentErrorAndTheLimitItselfGetsThrough) {
    App app;
    app.states.emplace<TenantContextHolder>();
    std::string const too_deep_text =
        "invalid args `patch` for command `cmd_scriva_update_document`: nesting deeper than 128 levels";
    struct Case {
        std::size_t depth;
        bool refused;
    } const cases[] = {{1, false}, {128, false}, {129, true}, {100'000, true}};
    for (auto const& c : cases) {
        auto payload = payload_with("patch", c.depth);
        payload["id"] = "0190f0e0a0b0c0d0e0f0a0b0c0d0e0f0";
        auto answer = error_value(app, "cmd_scriva_update_document", std::move(payload));
        if (c.refused)
            EXPECT_EQ(answer, too_deep_text) << c.depth;
        else
            EXPECT_NE(answer.dump().find("patch"), std::string::npos) << c.depth << ": the command read it";
    }
}

TEST(DeepArguments, WidthIsNotDepthAndTheFirstDeepKeyIsNamed) {
    Json wide = Json::array();
    for (int i = 0; i < 100'000; ++i)
        wide.push_back(Json::array({i}));
    Json payload = {{"input", std::move(wide)}};
    EXPECT_EQ(too_deep_argument("cmd_x", payload), std::nullopt);
    auto deep = payload_with("link", 500);
    deep["input"] = 1;
    EXPECT_EQ(too_deep_argument("cmd_x", deep),
              ArgError{"invalid args `link` for command `cmd_x`: nesting deeper than 128 levels"});
    EXPECT_EQ(too_deep_argument("cmd_x", Json::parse(std::string(1000, '[') + std::string(1000, ']'))), std::nullopt)
        << "a payload that is not an object has no argument to read";
}
