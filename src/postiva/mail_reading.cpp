// The IMAP exchanges of test, fetch and fetch_body.
#include "postiva/mail_reading.h"

#include "postiva/accounts.h"
#include "postiva/imap_client.h"
#include "postiva/message_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <variant>

namespace varelix::postiva {

namespace {

// What a fetch's reply may hold besides status responses: the items asked for, and the
// mailbox changes a server may announce at any time.
constexpr std::string_view FETCH_KINDS[] = {"FETCH", "EXISTS", "RECENT", "EXPUNGE"};

// The attributes of a FETCH response; nothing for the other kinds of a fetch's reply; an
// error when a FETCH cannot be read.
std::expected<std::optional<std::vector<FetchAttribute>>, std::monostate> fetched(std::string const& response) {
    // A response of no readable kind gives nullopt here, which also compares unequal to "FETCH",
    // so it passes as another kind and not as an error.
    if (untagged_kind(response) != "FETCH")
        return std::optional<std::vector<FetchAttribute>>{};
    auto attributes = parse_fetch(response);
    if (!attributes)
        return std::unexpected(std::monostate{});
    return attributes;
}

// NIL and lists become an empty string, so header_of can join envelope fields without testing each
// one. Server bytes pass through valid_utf8 because they may be in no valid encoding.
std::string node_text(ImapNode const& node) {
    return node.kind == ImapNode::Kind::Text ? valid_utf8(node.text) : std::string();
}

// The pointer leads into the given vector and holds only while that vector lives unchanged. Names
// are compared exactly, which works because parse_fetch upper-cases them; of two equal names the
// first wins.
ImapNode const* attribute(std::vector<FetchAttribute> const& attributes, std::string_view name) {
    auto found = std::ranges::find_if(attributes, [&](FetchAttribute const& a) { return a.name == name; });
    return found == attributes.end() ? nullptr : &found->value;
}

// Connects and selects the inbox; a failure after the login closes without LOGOUT.
std::expected<std::pair<ImapSession, uint32_t>, PostivaError> open_inbox(db::TenantContext const& context,
                                                                         std::string const& id) {
    auto credentials = account_for_network(context, id);
    if (!credentials)
        return std::unexpected(credentials.error());
    auto session = ImapSession::open(credentials->account, credentials->password);
    if (!session)
        return std::unexpected(imap_error(session.error()));
    auto exists = session->select_inbox();
    if (!exists)
        return std::unexpected(imap_error(exists.error()));
    // The session is moved out and the message count from the selection goes with it;
    // fetch_headers derives its sequence numbers from that count.
    return std::pair{std::move(*session), *exists};
}

// The number must take up the whole text: "02" gives 2, while "2x", " 2", an empty text or a value
// too large for int fail.
bool read_number(std::string_view text, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string newest_sequence_set(uint32_t exists, uint32_t limit) {
    // A limit of 0 would wrap around in the unsigned subtraction, so it counts as 1. With 10
    // messages and a limit of 30 the window is 29, which 10 does not exceed, so the set starts at
    // 1 and reads "1:10".
    uint32_t const window = limit == 0 ? 0 : limit - 1;
    uint32_t const first = exists > window ? exists - window : 1;
    return std::to_string(first) + ":" + std::to_string(exists);
}

int64_t internal_date_ms(std::string_view text) {
    // dd-Mon-yyyy HH:MM:SS +zzzz, the day possibly padded with a space
    while (text.starts_with(' '))
        text.remove_prefix(1);
    auto const first_dash = text.find('-');
    // After the dash come 23 more characters: month 3, then 20 for year, time and zone. The check
    // also keeps the substr calls below in range, as substr throws when its start lies past the
    // end.
    if (first_dash == std::string_view::npos || text.size() < first_dash + 24)
        return 0;
    static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0, zone = 0;
    auto const month_text = text.substr(first_dash + 1, 3);
    auto const month = std::ranges::find(months, month_text);
    auto const rest = text.substr(first_dash + 4);
    // The size test must stand before the indexed ones, since || stops at the first true operand
    // and rest[15] needs all 20 characters. In "-1996 02:44:25 -0700" the year is at 1, the hour
    // at 6, the minute at 9, the second at 12, the sign at 15 and the zone at 16. Month names must
    // match in case.
    if (month == months.end() || !read_number(text.substr(0, first_dash), day) || rest.size() != 20 ||
        rest[0] != '-' || rest[5] != ' ' || rest[8] != ':' || rest[11] != ':' || rest[14] != ' ' ||
        (rest[15] != '+' && rest[15] != '-') || !read_number(rest.substr(1, 4), year) ||
        !read_number(rest.substr(6, 2), hour) || !read_number(rest.substr(9, 2), minute) ||
        !read_number(rest.substr(12, 2), second) || !read_number(rest.substr(16, 4), zone))
        return 0;
    // The zone is hours and minutes written as one number: 0530 is read as 530 and gives 5 * 60 +
    // 30 = 330 minutes.
    int const zone_minutes = (zone / 100) * 60 + zone % 100;
    // A second of 60 is let through for leap seconds; timegm carries it into the next minute.
    if (zone_minutes >= 24 * 60 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return 0;
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0, so the position in the months array is the
    // month as it stands.
    parts.tm_year = year - 1900;
    parts.tm_mon = static_cast<int>(month - months.begin());
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm takes the fields as UTC whatever the time zone of the machine; mktime would apply the
    // local one.
    int64_t const local_seconds = timegm(&parts);
    int64_t const offset = (rest[15] == '-' ? -1 : 1) * int64_t{zone_minutes} * 60;
    // Local time is UTC plus the offset, so the offset is taken away. For 02:44:25 -0700 it is
    // -25200 seconds, and subtracting it gives 09:44:25 UTC.
    return (local_seconds - offset) * 1000;
}

MailHeader header_of(std::vector<FetchAttribute> const& attributes) {
    MailHeader header;
    if (auto const* uid = attribute(attributes, "UID"); uid && uid->kind == ImapNode::Kind::Text) {
        auto [end, error] = std::from_chars(uid->text.data(), uid->text.data() + uid->text.size(), header.uid);
        // from_chars stores the digits it read even when other characters follow, so "12x" would
        // leave 12 behind. Such a UID is set back to 0, the same value as for a missing one.
        if (error != std::errc() || end != uid->text.data() + uid->text.size())
            header.uid = 0;
    }
    // An IMAP envelope has a fixed order: item 0 is the date, 1 the subject, 2 the list of From
    // addresses. A shorter or unreadable envelope leaves the text fields empty.
    if (auto const* envelope = attribute(attributes, "ENVELOPE");
        envelope && envelope->kind == ImapNode::Kind::List && envelope->items.size() >= 3) {
        header.subject = decoded_header_text(node_text(envelope->items[1]));
        auto const& from = envelope->items[2];
        // From may be NIL or hold several addresses; only the first is used. Each address is
        // itself a list of name, source route, local part and host, hence the minimum of four
        // items.
        if (from.kind == ImapNode::Kind::List && !from.items.empty() &&
            from.items.front().kind == ImapNode::Kind::List && from.items.front().items.size() >= 4) {
            auto const& address = from.items.front().items;
            std::string const name = decoded_header_text(node_text(address[0]));
            std::string const local = node_text(address[2]);
            // A sender without a display name is shown by the local part: NIL and "info" give
            // "info".
            header.from_name = name.empty() ? local : name;
            header.from_email = local + "@" + node_text(address[3]);
        }
    }
    if (auto const* date = attribute(attributes, "INTERNALDATE"); date && date->kind == ImapNode::Kind::Text)
        header.date = internal_date_ms(date->text);
    return header;
}

std::expected<void, PostivaError> test_account(db::TenantContext const& context, std::string const& id) {
    auto inbox = open_inbox(context, id);
    if (!inbox)
        return std::unexpected(inbox.error());
    // By now connecting, login and selecting the inbox have succeeded, which is all the test has
    // to show; no message is requested.
    inbox->first.logout();
    return {};
}

std::expected<std::vector<MailHeader>, PostivaError> fetch_headers(db::TenantContext const& context,
                                                                   std::string const& id, uint32_t limit) {
    auto inbox = open_inbox(context, id);
    if (!inbox)
        return std::unexpected(inbox.error());
    auto& [session, exists] = *inbox;
    std::vector<MailHeader> headers;
    // Sequence numbers start at 1, so an empty inbox has no range to ask for; newest_sequence_set
    // would give "1:0".
    if (exists == 0) {
        session.logout();
        return headers;
    }
    auto untagged = session.run("FETCH " + newest_sequence_set(exists, limit) + " (UID ENVELOPE INTERNALDATE)",
                                FETCH_KINDS);
    if (!untagged)
        return std::unexpected(imap_error(untagged.error()));
    for (auto const& response : *untagged) {
        auto attributes = fetched(response);
        // One unreadable FETCH fails the whole call, so the caller never gets a list with silent
        // gaps.
        if (!attributes)
            return std::unexpected(imap_error(std::string(IMAP_UNREADABLE_RESPONSE)));
        // The outer value says the response could be read, the inner one whether it was a FETCH.
        // EXISTS, RECENT and EXPUNGE stop here.
        if (*attributes)
            headers.push_back(header_of(**attributes));
    }
    session.logout();
    // The order of the replies need not follow the dates. Headers with equal dates keep their
    // reply order, and those with an unreadable date, being 0, sink below all dated after 1970.
    std::ranges::stable_sort(headers, std::ranges::greater{}, &MailHeader::date);
    return headers;
}

std::expected<MailBody, PostivaError> fetch_body(db::TenantContext const& context, std::string const& id,
                                                 uint32_t uid) {
    auto inbox = open_inbox(context, id);
    if (!inbox)
        return std::unexpected(inbox.error());
    auto& session = inbox->first;
    // The UID form is needed because uid is no sequence number; sequence numbers shift when
    // messages are expunged.
    auto untagged = session.run("UID FETCH " + std::to_string(uid) + " (BODY.PEEK[])", FETCH_KINDS);
    if (!untagged)
        return std::unexpected(imap_error(untagged.error()));
    // The requested UID and an empty text are set beforehand, so they are the answer when no FETCH
    // with a text body arrives.
    MailBody body{.uid = uid, .body = {}};
    for (auto const& response : *untagged) {
        auto attributes = fetched(response);
        if (!attributes)
            return std::unexpected(imap_error(std::string(IMAP_UNREADABLE_RESPONSE)));
        // Other kinds must be skipped before the break below, or an EXISTS sent ahead of the
        // message would end the search.
        if (!*attributes)
            continue;
        // The server answers a request for BODY.PEEK[] under the name BODY[], without PEEK. A NIL
        // value is passed over and the body stays empty.
        for (auto const& [name, value] : **attributes)
            if ((name == "BODY[]" || name == "RFC822") && value.kind == ImapNode::Kind::Text) {
                body.body = message_text(value.text);
                break;
            }
        break; // only the first FETCH item counts
    }
    session.logout();
    return body;
}

} // namespace varelix::postiva
