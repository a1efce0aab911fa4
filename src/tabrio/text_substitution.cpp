// Marker replacement (see text_substitution.h).
#include "tabrio/text_substitution.h"

namespace varelix::tabrio {

// Works on a copy, one marker at a time, so a later marker also matches inside text an earlier one
// put in.
std::string TextSubstitution::apply(std::string_view text) const {
    std::string out(text);
    for (auto const& [marker, replacement] : m_pairs) {
        // An empty marker matches at every position, so the loop below would never end.
        if (marker.empty())
            continue;
        size_t at = out.find(marker);
        while (at != std::string::npos) {
            out.replace(at, marker.size(), replacement);
            at = out.find(marker, at + replacement.size());
        }
    }
    return out;
}

} // namespace varelix::tabrio
