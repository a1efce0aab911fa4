// Header encoding with folding, body transfer encodings, and the message itself.
#include "postiva/smtp_message.h"

#include "core/ids.h"
#include "core/unicode_text.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <fmt/format.h>

namespace varelix::postiva {

namespace {

// Turns a sender, recipient, subject and body into message bytes, and those into the DATA payload.
// build_message checks the addresses and subject before it writes anything, and encodes the body
// before the headers because one of them names the transfer encoding. Address and subject headers
// go through a FieldWriter, which tracks the line length and folds at spaces. smtp_data runs last,
// on the finished message.
constexpr size_t fold_at = 77;

std::string base64(std::string_view bytes) {
    gchar* encoded = g_base64_encode(reinterpret_cast<guchar const*>(bytes.data()), bytes.size());
    std::string text(encoded);
    g_free(encoded);
    return text;
}

// Length of the longest prefix of at most `limit` bytes that ends on a character boundary.
size_t whole_characters(std::string_view utf8, size_t limit) {
    // Returning early keeps utf8[end] below within bounds. For "é" (C3 A9) with limit 1, byte 1 is
    // a continuation byte, so the end backs up to 0 and nothing fits.
    if (limit >= utf8.size())
        return utf8.size();
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

// Takes one character however little room is left, so that encoded() still advances when no whole
// character fits.
size_t first_character(std::string_view utf8) {
    size_t end = 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        ++end;
    return std::min(end, utf8.size());
}

// Builds one header field. m_line counts the bytes on the current line, and spaces wait in m_held
// until the next text decides whether they stay there or open a folded line. Use one writer per
// field, since finish() moves the result out.
class FieldWriter {
public:
    explicit FieldWriter(std::string_view name) : m_out(std::string(name) + ": "), m_line(name.size() + 2) {}

    void hold_spaces(size_t count) { m_held.append(count, ' '); }

    void word(std::string_view text) {
        if (text.empty())
            return;
        // A fold needs a held space, because a continuation line must begin with white space, and
        // text already on the line. With 70 characters and one space held, a 5-character word
        // reaches 76 and stays; a 6-character word reaches 77 and folds.
        if (m_text_on_line && !m_held.empty() && m_line + m_held.size() + text.size() >= fold_at)
            break_line();
        put(m_held);
        m_held.clear();
        put(text);
        m_text_on_line = true;
    }

    // A run of text as "=?utf-8?b?…?=" words, each slice sized to the room left on its line.
    void encoded(std::string_view utf8) {
        bool first = true;
        while (!utf8.empty()) {
            // The wrapper takes 12 characters, and 14 are set aside. After "Subject: " used is 23,
            // so room is 53 / 4 * 3 = 39 bytes, which become 52 base64 characters.
            size_t const used = m_line + m_held.size() + 14;
            size_t room = used < 76 ? (76 - used) / 4 * 3 : 0;
            size_t take = whole_characters(utf8, room);
            if (take == 0) {
                // With no held space before the first slice there is nowhere to fold, so one
                // character goes on this line even if it runs over.
                if (first && m_held.empty()) {
                    take = first_character(utf8);
                } else {
                    break_line();
                    // Decoders drop white space between adjacent encoded words, so the space added
                    // between two slices does not enter the text.
                    if (m_held.empty())
                        m_held = " ";
                    // 45 bytes make 60 base64 characters, 73 with the wrapper and one leading
                    // space. Malformed text with no character start in reach gives 0, and
                    // first_character then keeps the loop moving.
                    take = whole_characters(utf8, 45);
                    if (take == 0)
                        take = first_character(utf8);
                }
            }
            put(m_held);
            m_held.clear();
            put("=?utf-8?b?" + base64(utf8.substr(0, take)) + "?=");
            m_text_on_line = true;
            utf8.remove_prefix(take);
            first = false;
        }
    }

    std::string finish() {
        put(m_held);
        m_out += "\r\n";
        return std::move(m_out);
    }

private:
    void put(std::string_view text) {
        m_out += text;
        m_line += text.size();
    }
    // Leaves m_held alone: the caller must write white space next, or the new line would read as a
    // new field.
    void break_line() {
        m_out += "\r\n";
        m_line = 0;
        m_text_on_line = false;
    }

    std::string m_out;
    size_t m_line;
    std::string m_held;
    bool m_text_on_line = false;
};

bool is_plain_byte(unsigned char c) {
    return c >= 1 && c <= 127 && c != '\n' && c != '\r';
}

// Writes text split at spaces as foldable words.
void write_words(FieldWriter& writer, std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
        auto const space = text.find(' ', start);
        writer.word(text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            return;
        writer.hold_spaces(1);
        start = space + 1;
    }
}

// Picks the lightest form the name allows: atom characters go bare, spaces need quotes, quotes and
// backslashes also need escaping, and anything else, such as the comma in "Lee, Ann", becomes
// encoded words.
void write_display_name(FieldWriter& writer, std::string_view name) {
    auto const in = [&](auto allowed) { return std::ranges::all_of(name, allowed); };
    auto const atom_byte = [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_'; };
    if (in(atom_byte))
        return writer.word(name);
    if (in([&](unsigned char c) { return atom_byte(c) || c == ' '; }))
        return write_words(writer, "\"" + std::string(name) + "\"");
    if (in([&](unsigned char c) { return atom_byte(c) || c == ' ' || c == '"' || c == '\\'; })) {
        std::string quoted = "\"";
        for (char const c : name) {
            if (c == '"' || c == '\\')
                quoted.push_back('\\');
            quoted.push_back(c);
        }
        return write_words(writer, quoted + "\"");
    }
    writer.encoded(name);
}

size_t trailing_spaces(std::string_view text) {
    size_t count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == ' ')
        ++count;
    return count;
}

// Lines end in CRLF only: a lone LF or a lone CR becomes CRLF.
std::string crlf_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The first line is long from 76 bytes, later ones from 75, as their count includes an LF. A CR
// before the LF counts too.
bool has_long_line(std::string_view body) {
    size_t start = 0;
    for (bool first = true;; first = false) {
        auto const lf = body.find('\n', first ? start : start + 1);
        size_t const end = lf == std::string_view::npos ? body.size() : lf;
        if (end - start >= 76)
            return true;
        if (lf == std::string_view::npos)
            return false;
        start = lf; // later lines count the LF that ends the previous one
    }
}

std::string quoted_printable(std::string_view crlf_text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t start = 0;
    while (start <= crlf_text.size()) {
        auto const end = crlf_text.find("\r\n", start);
        auto const line = crlf_text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        size_t column = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            unsigned char const c = line[i];
            bool const last = i + 1 == line.size();
            std::string piece;
            // A space or tab that ends a line is escaped because it may be stripped in transit: "a
            // " becomes "a=20".
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece.assign(1, static_cast<char>(c));
            else
                piece = {'=', hex[c >> 4], hex[c & 15]};
            // Column 76 is kept for the soft break's "=" unless this is the line's last piece. At
            // column 73 an escape would reach 76, so it moves whole to the next line.
            if (column + piece.size() > (last ? 76 : 75)) {
                out += "=\r\n";
                column = 0;
            }
            out += piece;
            column += piece.size();
        }
        if (end == std::string_view::npos)
            break;
        out += "\r\n";
        start = end + 2;
    }
    return out;
}

std::string base64_lines(std::string_view bytes) {
    std::string out;
    // 57 is a multiple of 3, so a full slice gives 76 characters without padding and the lines
    // decode as one stream.
    for (size_t at = 0; at < bytes.size(); at += 57) {
        if (at > 0)
            out += "\r\n";
        out += base64(bytes.substr(at, 57));
    }
    return out;
}

std::string domain_of(std::string_view address) {
    // Without an "@", rfind gives npos, npos + 1 wraps to 0 and the whole address is returned.
    return std::string(address.substr(address.rfind('@') + 1));
}

} // namespace

std::string unstructured_field(std::string_view name, std::string_view value) {
    FieldWriter writer(name);
    // Collects neighbouring words that need encoding, with the space between them, because white
    // space between separate encoded words is lost in decoding. In "é à b", "é à" is encoded
    // together and the space after it is held outside as a fold point.
    std::string run;
    auto const flush_run = [&] {
        if (run.empty())
            return;
        size_t const spaces = trailing_spaces(run);
        writer.encoded(std::string_view(run).substr(0, run.size() - spaces));
        writer.hold_spaces(spaces);
        run.clear();
    };
    size_t start = 0;
    while (start < value.size()) {
        auto const space = value.find(' ', start);
        size_t const end = space == std::string_view::npos ? value.size() : space + 1;
        auto const piece = value.substr(start, end - start);
        if (std::ranges::all_of(piece, [](unsigned char c) { return is_plain_byte(c); })) {
            flush_run();
            size_t const spaces = trailing_spaces(piece);
            writer.word(piece.substr(0, piece.size() - spaces));
            writer.hold_spaces(spaces);
        } else {
            run += piece;
        }
        start = end;
    }
    flush_run();
    return writer.finish();
}

std::string mailbox_field(std::string_view name, Mailbox const& mailbox) {
    FieldWriter writer(name);
    if (mailbox.name.empty()) {
        writer.word(mailbox.address);
        return writer.finish();
    }
    write_display_name(writer, mailbox.name);
    writer.hold_spaces(1);
    writer.word("<" + mailbox.address + ">");
    return writer.finish();
}

EncodedBody encode_body(std::string_view body) {
    bool const ascii = std::ranges::all_of(body, [](unsigned char c) { return c < 0x80; });
    std::string const lines = crlf_lines(body);
    if (ascii && !has_long_line(body))
        return {"7bit", lines};
    auto const special = std::ranges::count_if(body, [](unsigned char c) {
        return (c < 0x20 && c != '\t') || c == 0x7f || c >= 0x80;
    });
    // Line breaks count as special too. For 10 bytes the threshold is 10 / 3 = 3: three special
    // bytes stay quoted-printable, four switch to base64.
    if (static_cast<size_t>(special) > body.size() / 3)
        return {"base64", base64_lines(lines)};
    return {"quoted-printable", quoted_printable(lines)};
}

std::string rfc5322_date(int64_t unix_seconds) {
    // Fixed tables keep the names English whatever the locale; their order matches tm_wday (0 is
    // Sunday) and tm_mon (0 is January). Zero seconds gives "Thu, 01 Jan 1970 00:00:00 +0000".
    static constexpr std::array<char const*, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<char const*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t const seconds = static_cast<std::time_t>(unix_seconds);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} +0000", days[parts.tm_wday], parts.tm_mday,
                       months[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

std::expected<OutgoingMessage, std::string> build_message(std::string_view sender_name, std::string_view sender_email,
                                                          std::string_view to, std::string_view subject,
                                                          std::string_view body) {
    std::string const name = trim_white_space(sender_name);
    auto from = parse_mailbox(name.empty() ? "<" + std::string(sender_email) + ">"
                                           : std::string(sender_name) + " <" + std::string(sender_email) + ">");
    // The explicit length 3 keeps the NUL in the searched set. A name holding one of these bytes
    // gets no second try, so the first parse error is reported.
    if (!from && !name.empty() && name.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos)
        // A display name that is no RFC 5322 phrase is still the account's name: it is
        // written as encoded words.
        from = parse_mailbox("<" + std::string(sender_email) + ">");
    // The account's name is a name, not RFC 5322 syntax: its quotes and backslashes are
    // its own characters and are written escaped, never read as quoting.
    if (from && !name.empty())
        from->name = name;
    if (!from)
        return std::unexpected("from: " + from.error());
    auto recipient = parse_mailbox(to);
    if (!recipient)
        return std::unexpected("to: " + recipient.error());
    if (subject.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return std::unexpected(std::string("subject: Invalid input"));
    auto const encoded = encode_body(body);
    std::string data = mailbox_field("From", *from);
    data += mailbox_field("To", *recipient);
    data += unstructured_field("Subject", subject);
    data += "MIME-Version: 1.0\r\n";
    data += "Content-Type: text/plain; charset=utf-8\r\n";
    data += "Content-Transfer-Encoding: " + encoded.encoding + "\r\n";
    data += "Date: " + rfc5322_date(std::time(nullptr)) + "\r\n";
    data += "Message-ID: <" + new_id() + "@" + domain_of(from->address) + ">\r\n";
    data += "\r\n";
    data += encoded.text;
    return OutgoingMessage{std::move(*from), std::move(*recipient), std::move(data)};
}

std::string smtp_data(std::string_view message) {
    std::string out;
    out.reserve(message.size() + 8);
    bool line_start = true;
    for (size_t i = 0; i < message.size(); ++i) {
        char const c = message[i];
        if (line_start && c == '.')
            out.push_back('.');
        out.push_back(c);
        // Only CRLF starts a new line: "a\r\n.b" becomes "a\r\n..b", so a body line cannot be
        // taken for the end mark.
        line_start = c == '\n' && i > 0 && message[i - 1] == '\r';
    }
    out += message.ends_with("\r\n") ? ".\r\n" : "\r\n.\r\n";
    return out;
}

} // namespace varelix::postiva
