// The public addresses of the two hosted providers, in one place. Tests point them at
// servers of their own on 127.0.0.1.
#pragma once

#include <string>

namespace varelix::mindra {

struct CloudEndpoints {
    std::string anthropic_messages = "https://api.anthropic.com/v1/messages";
    std::string openrouter_chat = "https://openrouter.ai/api/v1/chat/completions";
};

[[nodiscard]] CloudEndpoints cloud_endpoints();
void set_cloud_endpoints(CloudEndpoints endpoints);

inline constexpr char const* PRODUCT_WEB_ADDRESS = "https://varelix.app";

} // namespace varelix::mindra
