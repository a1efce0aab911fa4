// Building the support mail and web-site links.
#include "lib/external_link.h"

#include <fmt/format.h>

namespace varelix {

namespace {

bool unreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Bytes of the UTF-8 character that starts at `text[at]`; a stray byte counts alone.
std::size_t character_length(std::string_view text, std::size_t at) {
    // The lead byte's high bits give the length: 0xC3, the first byte of "é", shifted right by 5
    // is 0x6, so 2. A sequence cut off by the end of the text or lacking a continuation byte falls
    // back to 1, so the caller's loop always advances.
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (at + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

bool allowed_site_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == '_' || c == '.' || c == '#';
}

} // namespace

std::string percent_encode_limited(std::string_view text, std::size_t budget) {
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = character_length(text, at);
        std::string encoded;
        for (std::size_t i = 0; i < length; ++i) {
            auto byte = static_cast<unsigned char>(text[at + i]);
            if (unreserved(byte))
                encoded += static_cast<char>(byte);
            else
                encoded += fmt::format("%{:02X}", byte);
        }
        // The whole character is encoded before the test, so an escape is never split: "é" becomes
        // %C3%A9, 6 bytes, and with 5 left the encoding stops there, even if a shorter character
        // follows.
        if (result.size() + encoded.size() > budget)
            break;
        result += encoded;
        at += length;
    }
    return result;
}

std::string mail_link(MailLink const& mail) {
    auto subject = percent_encode_limited(mail.subject, MAIL_SUBJECT_BUDGET);
    std::size_t used = MAIL_LINK_OVERHEAD + subject.size();
    // The subject is served first and the body gets what remains: a 200-byte subject gives used =
    // 239 and a body budget of 1561. The comparison keeps the unsigned subtraction from wrapping.
    std::size_t body_budget = used >= MAIL_LINK_BUDGET ? 0 : MAIL_LINK_BUDGET - used;
    auto body = percent_encode_limited(mail.body, body_budget);
    return "mailto:" + std::string(SUPPORT_ADDRESS) + "?subject=" + subject + "&body=" + body;
}

std::expected<std::string, std::string> site_link(SiteLink const& site) {
    auto const& path = site.path;
    // SITE_BASE_URL ends without a slash, so a path lacking one would run on into the host name.
    // The empty test must precede front(), which is undefined on an empty string.
    bool valid = !path.empty() && path.front() == '/' && !path.starts_with("//");
    for (char c : path)
        valid = valid && allowed_site_character(c);
    if (!valid)
        return std::unexpected("chemin de site refusé : " + path);
    return std::string(SITE_BASE_URL) + path;
}

std::expected<std::string, std::string> external_link_url(ExternalLink const& link) {
    if (auto const* mail = std::get_if<MailLink>(&link))
        return mail_link(*mail);
    return site_link(std::get<SiteLink>(link));
}

} // namespace varelix
