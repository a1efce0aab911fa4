// The plain-text rendering of an HTML part: words with single spaces between them, a line
// break for <br> and </p>, nothing of the head section, character references decoded.
#pragma once

#include <string>
#include <string_view>

namespace varelix::postiva {

[[nodiscard]] std::string html_to_text(std::string_view html);

} // namespace varelix::postiva
