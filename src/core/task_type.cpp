// The task type of an audit row.
#include "core/task_type.h"

#include "core/unicode_text.h"

namespace varelix {

std::string sanitize_task_type(std::string_view text) {
    std::string kept;
    // Text that is not UTF-8 cannot be trimmed by characters; its bytes are filtered as they are.
    std::string const trimmed = is_valid_utf8(text) ? trim_white_space(text) : std::string(text);
    for (char c : trimmed) {
        bool const allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (!allowed)
            continue;
        kept += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (kept.size() == 64)
            break;
    }
    return kept.empty() ? std::string("chat") : kept;
}

} // namespace varelix
