// The keychain on Linux: the Secret Service (gnome-keyring and its peers) through libsecret,
// in the default collection. Items carry the two attributes "service" and "account".
#include "platform/keychain.h"

#include <glib.h>
#include <libsecret/secret.h>

#include <memory>

namespace varelix::platform {

namespace {

// Stores, looks up and clears secrets through libsecret's synchronous calls, which block the
// calling thread until the service answers. The three operations share one schema and pass the
// same attribute pair, so what one stores the others find. Each looks at the GError first and at
// the plain result second: without an error, a null value or a false removal means no such entry,
// while a false store is a failure.
SecretSchema const* password_schema() {
    // Matching goes by the attributes alone, whatever schema name an item carries. The null name
    // ends the attribute list.
    static SecretSchema const schema = {"org.varelix.GenericPassword",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Locked collections, a missing bus and refused prompts mean the store cannot be reached.
std::string failure_text(GError const* error) {
    std::string const detail = error->message ? error->message : "";
    // A locked collection gives the "Couldn't access" prefix; any other SECRET_ERROR code gives
    // "failure". The caller passes a non-null error.
    bool const unreachable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                             (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED);
    return (unreachable ? "Couldn't access platform secure storage: " : "Platform secure storage failure: ") + detail;
}

} // namespace

std::expected<void, std::string> keychain_store(std::string_view service, std::string_view account,
                                                std::string_view secret) {
    // The variadic calls need null-terminated strings, which a string_view does not promise.
    std::string const service_text(service), account_text(account), secret_text(secret);
    std::string const label = service_text + " " + account_text;
    SecretValue* value = secret_value_new(secret_text.data(), static_cast<gssize>(secret_text.size()), "text/plain");
    GError* raw = nullptr;
    // An item that already has the same two attributes is replaced, so storing again updates the
    // secret.
    gboolean const stored = secret_password_store_binary_sync(password_schema(), SECRET_COLLECTION_DEFAULT,
                                                              label.c_str(), value, nullptr, &raw, "service",
                                                              service_text.c_str(), "account", account_text.c_str(),
                                                              nullptr);
    // Released before the result is examined, so the error returns need no cleanup of their own.
    secret_value_unref(value);
    ErrorPtr error(raw);
    if (error)
        return std::unexpected(failure_text(error.get()));
    if (!stored)
        return std::unexpected(std::string("Platform secure storage failure: the item was not stored"));
    return {};
}

std::expected<std::string, std::string> keychain_read(std::string_view service, std::string_view account) {
    std::string const service_text(service), account_text(account);
    GError* raw = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(password_schema(), nullptr, &raw, "service",
                                                            service_text.c_str(), "account", account_text.c_str(),
                                                            nullptr);
    ErrorPtr error(raw);
    if (error)
        return std::unexpected(failure_text(error.get()));
    if (!value)
        return std::unexpected(std::string(KEYCHAIN_NO_ENTRY));
    gsize length = 0;
    gchar const* bytes = secret_value_get(value, &length);
    // The bytes belong to the value: they are copied, by length, before it is released.
    std::string secret(bytes, length);
    secret_value_unref(value);
    // Given an explicit length, the check also refuses a zero byte inside the secret.
    if (!g_utf8_validate(secret.data(), static_cast<gssize>(secret.size()), nullptr))
        return std::unexpected(std::string("Data is not UTF-8 encoded"));
    return secret;
}

std::expected<void, std::string> keychain_remove(std::string_view service, std::string_view account) {
    std::string const service_text(service), account_text(account);
    GError* raw = nullptr;
    // Clears every unlocked item that matches the pair, not just the first.
    gboolean const removed = secret_password_clear_sync(password_schema(), nullptr, &raw, "service",
                                                        service_text.c_str(), "account", account_text.c_str(),
                                                        nullptr);
    ErrorPtr error(raw);
    if (error)
        return std::unexpected(failure_text(error.get()));
    if (!removed)
        return std::unexpected(std::string(KEYCHAIN_NO_ENTRY));
    return {};
}

} // namespace varelix::platform
