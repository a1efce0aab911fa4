// Argument reading and JSON forms of the mail records.
#include "postiva/wire.h"

#include <fmt/format.h>

#include <array>

namespace varelix::postiva {

namespace {

// Turns the account argument of a mail command into an `AccountInput`, and mail records into JSON
// for the front end. `read_account_input` checks the overall shape first, then `InputFields`
// fetches and type-checks each value by its position in this table, and `take` keeps the first
// failure. The table's order is a contract: it gives the object key for an index and also the
// place of that value in the array form, so the indexes used by `read_account_input` must change
// with it.
constexpr std::array<std::string_view, 7> input_keys = {"email",    "displayName", "imapHost", "imapPort",
                                                         "smtpHost", "smtpPort",    "useTls"};

// Holds references to the arguments and the value and copies neither, so it must not outlive them.
class InputFields {
public:
    InputFields(Args const& args, std::string_view key, nlohmann::json const& value)
        : m_args(args), m_key(key), m_value(value) {}

    // The array form is indexed without a bounds check, so its length must have been verified
    // beforehand. In the object form a missing key is an error that names it, while a key holding
    // null is found and then fails the type check of its reader.
    std::expected<nlohmann::json const*, ArgError> field(size_t index) const {
        if (m_value.is_array())
            return &m_value[index];
        auto found = m_value.find(std::string(input_keys[index]));
        if (found == m_value.end())
            return std::unexpected(m_args.invalid(m_key, fmt::format("missing field `{}`", input_keys[index])));
        return &*found;
    }

    std::expected<std::string, ArgError> text(size_t index) const {
        auto value = field(index);
        if (!value)
            return std::unexpected(value.error());
        if (!(*value)->is_string())
            return std::unexpected(m_args.invalid_type(m_key, **value, "a string"));
        return (*value)->get<std::string>();
    }

    std::expected<uint16_t, ArgError> port(size_t index) const {
        auto value = field(index);
        if (!value)
            return std::unexpected(value.error());
        auto const& number = **value;
        // The library stores signed and unsigned integers apart, so each is compared in its own
        // type. A signed -1 read as unsigned would turn into a huge number.
        bool const in_range = number.is_number_unsigned() ? number.get<uint64_t>() <= 65535
                                                          : number.is_number_integer() && number.get<int64_t>() >= 0 &&
                                                                number.get<int64_t>() <= 65535;
        if (in_range)
            return static_cast<uint16_t>(number.get<uint64_t>());
        // An integer outside the range is told apart from a wrong type: 70000 gives "invalid
        // value: integer `70000`, expected u16", while 993.5 or "993" gets the type error.
        if (number.is_number_integer())
            return std::unexpected(
                m_args.invalid(m_key, fmt::format("invalid value: integer `{}`, expected u16", number.dump())));
        return std::unexpected(m_args.invalid_type(m_key, number, "u16"));
    }

    std::expected<bool, ArgError> boolean(size_t index) const {
        auto value = field(index);
        if (!value)
            return std::unexpected(value.error());
        if (!(*value)->is_boolean())
            return std::unexpected(m_args.invalid_type(m_key, **value, "a boolean"));
        return (*value)->get<bool>();
    }

private:
    Args const& m_args;
    std::string_view m_key;
    nlohmann::json const& m_value;
};

// Stores the value, or records the failure if it is the first. On failure `out` keeps what it had.
// The type of `out` must match the reader's result exactly, or the template does not compile.
template <typename T>
bool take(std::expected<T, ArgError> read, T& out, std::optional<ArgError>& failure) {
    if (failure)
        return false;
    if (!read) {
        failure = read.error();
        return false;
    }
    out = std::move(*read);
    return true;
}

} // namespace

std::expected<AccountInput, ArgError> read_account_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    // Must come before any field is read, as `field` indexes the array unchecked. Six values give
    // "invalid length 6, ...".
    if (value->is_array() && value->size() != input_keys.size())
        return std::unexpected(args.invalid(key, fmt::format("invalid length {}, expected struct PostivaAccountInput "
                                                             "with 7 elements",
                                                             value->size())));
    if (!value->is_object() && !value->is_array())
        return std::unexpected(args.invalid_type(key, *value, "struct PostivaAccountInput"));
    InputFields const fields(args, key, *value);
    AccountInput input;
    std::optional<ArgError> failure;
    // The order decides which error is reported: with both email and imapPort wrong, the caller
    // hears about email. The readers still run after a failure, but their results are dropped.
    take(fields.text(0), input.email, failure);
    take(fields.text(1), input.display_name, failure);
    take(fields.text(2), input.imap_host, failure);
    take(fields.port(3), input.imap_port, failure);
    take(fields.text(4), input.smtp_host, failure);
    take(fields.port(5), input.smtp_port, failure);
    take(fields.boolean(6), input.use_tls, failure);
    if (failure)
        return std::unexpected(*failure);
    return input;
}

// `ordered_json` keeps the order of insertion, where the plain json type would sort the keys. A
// member added to the record stays out of the reply until it is assigned here.
nlohmann::ordered_json account_json(MailAccount const& account) {
    nlohmann::ordered_json out;
    out["id"] = account.id;
    out["email"] = account.email;
    out["displayName"] = account.display_name;
    out["imapHost"] = account.imap_host;
    out["imapPort"] = account.imap_port;
    out["smtpHost"] = account.smtp_host;
    out["smtpPort"] = account.smtp_port;
    out["useTls"] = account.use_tls;
    return out;
}

// These texts must be valid UTF-8 when the JSON is serialized, because the library's default
// `dump` throws on invalid bytes.
nlohmann::ordered_json header_json(MailHeader const& header) {
    nlohmann::ordered_json out;
    out["uid"] = header.uid;
    out["fromName"] = header.from_name;
    out["fromEmail"] = header.from_email;
    out["subject"] = header.subject;
    out["snippet"] = header.snippet;
    out["date"] = header.date;
    return out;
}

nlohmann::ordered_json body_json(MailBody const& body) {
    nlohmann::ordered_json out;
    out["uid"] = body.uid;
    out["body"] = body.body;
    return out;
}

} // namespace varelix::postiva
