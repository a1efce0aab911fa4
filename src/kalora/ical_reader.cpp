// A strict reader of content lines: name, parameters, colon, value. Blank lines are
// tolerated (many writers end a file with one); anything else that is not a content line
// is a syntax fault, reported with its line number and the line.
#include "kalora/ical_reader.h"

#include <fmt/format.h>

#include <algorithm>

namespace varelix::kalora {

namespace {

// The cast matters for bytes above 0x7F: where char is signed they are negative, and std::isalnum
// is undefined for such values.
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// Returns an upper-cased copy for comparisons, so the names stored in the tree keep the case they
// were written in.
std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The message quotes the start of the line only, its control characters shown as "?": the
// file may be no calendar at all, and its bytes must not travel far in an error text.
std::string fault(size_t line_number, std::string_view line, std::string_view expected) {
    constexpr size_t shown = 32;
    size_t end = std::min(line.size(), shown);
    // A cut inside a UTF-8 sequence moves back to its lead byte, which drops the whole character.
    // With a two-byte character at bytes 31 and 32, line[32] is a continuation byte, so `end` goes
    // from 32 to 31.
    while (end < line.size() && end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    std::string excerpt;
    for (char c : line.substr(0, end))
        excerpt += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (line.size() > end)
        excerpt += "…";
    return fmt::format("line {}: {} in `{}`", line_number, expected, excerpt);
}

// Name, parameters and value of one content line.
std::expected<IcalProperty, std::string> read_content_line(std::string_view line, size_t line_number) {
    IcalProperty property;
    size_t at = 0;
    while (at < line.size() && is_name_char(line[at]))
        ++at;
    // An empty name also covers a line that starts with a space, so a folded line must have been
    // joined by unfold_ical before it gets here.
    if (at == 0)
        return std::unexpected(fault(line_number, line, "expected a property name"));
    property.name = std::string(line.substr(0, at));
    // Each round starts on a ';' and reads one parameter, leaving `at` on the next ';', on the ':'
    // or on whatever ended the value.
    while (at < line.size() && line[at] == ';') {
        size_t name_start = ++at;
        while (at < line.size() && is_name_char(line[at]))
            ++at;
        // The bounds test stands before line[at], because a line may end straight after the
        // parameter name.
        if (at == name_start || at >= line.size() || line[at] != '=')
            return std::unexpected(fault(line_number, line, "expected a parameter name and '='"));
        std::string name(line.substr(name_start, at - name_start));
        ++at;
        std::string value;
        // `first` lets the body run once without a comma, so an empty value is accepted. Further
        // rounds need a comma, which is kept: the list "a:b",c is stored as the single string
        // a:b,c with its quotes gone.
        for (bool first = true; first || (at < line.size() && line[at] == ','); first = false) {
            if (!first)
                value += line[at++];
            // Inside quotes a ':', ';' or ',' is plain text; only the next quote ends the piece,
            // since there is no escape for one.
            if (at < line.size() && line[at] == '"') {
                auto close = line.find('"', at + 1);
                if (close == std::string_view::npos)
                    return std::unexpected(fault(line_number, line, "expected a closing '\"'"));
                value += line.substr(at + 1, close - at - 1);
                at = close + 1;
            } else {
                // A quote in the middle of an unquoted value also stops the scan. For X=a"b" the
                // value ends after a, no comma follows, and the line is refused below for want of
                // a ':'.
                while (at < line.size() && line[at] != ';' && line[at] != ':' && line[at] != ',' && line[at] != '"')
                    value += line[at++];
            }
        }
        property.parameters.emplace_back(std::move(name), std::move(value));
    }
    if (at >= line.size() || line[at] != ':')
        return std::unexpected(fault(line_number, line, "expected ':'"));
    // The first colon outside quotes splits the line; later ones belong to the value, which may be
    // empty.
    property.value = std::string(line.substr(at + 1));
    return property;
}

} // namespace

// The name must match in case, and the first of several equal names wins. The view points into
// this property's own string, so it must not outlive the property or a change to its parameters.
std::optional<std::string_view> IcalProperty::parameter(std::string_view wanted) const {
    for (auto const& [name, value] : parameters)
        if (name == wanted)
            return std::string_view(value);
    return std::nullopt;
}

// Compares case exactly. The pointer leads into `properties` and is lost when that vector grows or
// the component is moved from or destroyed.
IcalProperty const* IcalComponent::property(std::string_view wanted) const {
    for (auto const& p : properties)
        if (p.name == wanted)
            return &p;
    return nullptr;
}

std::string unfold_ical(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Zero can mean "no break here" because the index after a break is at least 1.
        size_t after_break = 0;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            after_break = i + 2;
        else if (text[i] == '\n')
            after_break = i + 1;
        // A break at the very end of the text has nothing after it and is kept.
        if (after_break && after_break < text.size() && (text[after_break] == ' ' || text[after_break] == '\t')) {
            // `i` lands on the space or tab and the loop's own step passes it, so just one is
            // removed: "AB", CR LF, two spaces and "C" become "AB C".
            i = after_break;
            continue;
        }
        out += text[i];
    }
    return out;
}

// `open` is the stack of components begun but not yet ended, the innermost last. A component is
// filled there and moved into its parent, or into `top`, at its END. Line numbers count unfolded
// lines, so a folded line counts once.
std::expected<std::vector<IcalComponent>, std::string> read_ical(std::string_view unfolded) {
    std::vector<IcalComponent> top;
    std::vector<IcalComponent> open;
    size_t line_number = 0;
    size_t start = 0;
    // With "<=" a last line without a line break is read like the others, and an empty text still
    // makes one round. The round at start == size sees an empty line, then start = size + 1 ends
    // the loop.
    while (start <= unfolded.size()) {
        auto end = unfolded.find('\n', start);
        if (end == std::string_view::npos)
            end = unfolded.size();
        auto line = unfolded.substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        auto property = read_content_line(line, line_number);
        if (!property)
            return std::unexpected(property.error());
        // BEGIN and END are recognised in any case, while the property's own name stays as
        // written.
        auto keyword = upper_ascii(property->name);
        if (keyword == "BEGIN") {
            if (property->value.empty())
                return std::unexpected(fault(line_number, line, "expected a component name"));
            open.push_back(IcalComponent{property->value, {}, {}});
        } else if (keyword == "END") {
            // open.empty() is tested first because back() on an empty vector is undefined. Names
            // are compared without case, so END:vevent closes BEGIN:VEVENT.
            if (open.empty() || upper_ascii(open.back().name) != upper_ascii(property->value))
                return std::unexpected(
                    fault(line_number, line, open.empty() ? "END without BEGIN" : "expected END:" + open.back().name));
            // The component is taken out and popped before its destination is chosen; only then is
            // open.back() the parent rather than the component itself.
            auto closed = std::move(open.back());
            open.pop_back();
            (open.empty() ? top : open.back().components).push_back(std::move(closed));
        } else {
            if (open.empty())
                return std::unexpected(fault(line_number, line, "expected BEGIN before a property"));
            open.back().properties.push_back(std::move(*property));
        }
    }
    // Names the innermost component left open, the one whose END was due next.
    if (!open.empty())
        return std::unexpected(
            fmt::format("line {}: expected END:{} before the end of the text", line_number, open.back().name));
    // Reached by a text that is empty or holds only blank lines, so a successful result has at
    // least one component.
    if (top.empty())
        return std::unexpected(std::string("line 1: expected BEGIN:VCALENDAR, found no component"));
    return top;
}

// One pass from left to right, so a character already used in an escape is not read again: two
// backslashes and an n give one backslash and an n, not a line break.
std::string unescape_ical_text(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has no partner and is copied as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            char next = value[i + 1];
            if (next == '\\' || next == ',' || next == ';' || next == ':') {
                out += next;
                ++i;
                continue;
            }
            if (next == 'n' || next == 'N') {
                out += '\n';
                ++i;
                continue;
            }
        }
        // An unknown escape such as \x keeps its backslash here, and the x is copied in the next
        // round.
        out += value[i];
    }
    return out;
}

// unescape_ical_text turns the result back into the same text, except that CR and CR LF come back
// as LF. A colon needs no escape in a value, though the reader accepts one.
std::string escape_ical_text(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case ';': out += "\\;"; break;
        case '\n': out += "\\n"; break;
        // A raw CR would break the content line for other readers. RFC 5545 has one escape
        // for a line break, so CR LF is written as one \n and a lone CR as one too.
        case '\r':
            out += "\\n";
            if (i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
            break;
        default: out += c;
        }
    }
    return out;
}

} // namespace varelix::kalora
