// Plain text replacement of a list of markers, each by its own text, in the order they
// were added: sheet placeholders of a template, source sheet ids in a copy.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varelix::tabrio {

class TextSubstitution {
public:
    void add(std::string marker, std::string replacement) {
        m_pairs.emplace_back(std::move(marker), std::move(replacement));
    }

    // Every occurrence of each marker, marker by marker; replaced text is not searched again
    // for the same marker.
    [[nodiscard]] std::string apply(std::string_view text) const;

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

} // namespace varelix::tabrio
