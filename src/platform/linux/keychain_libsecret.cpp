// The keychain over libsecret (the desktop's Secret Service), items of the default
// collection with the attributes "service" and "account".
#include "platform/keychain.h"

#include "core/secret.h"
#include "core/unicode_text.h"

#include <libsecret/secret.h>

#include <string>

namespace varelix::platform {

namespace {

// Stores, reads and clears passwords through libsecret's blocking calls, each item being found by
// its service and account attributes under one shared schema. Each operation first copies its
// string views, because libsecret wants terminated C strings, then checks the GError before the
// result. Errors go through platform_failure(), which also frees them, while a lookup or removal
// that finds nothing becomes missing_item().
SecretSchema const* generic_schema() {
    static SecretSchema const schema = {
        "org.varelix.Password",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// Takes ownership of the error and accepts null, which a store that fails without details passes
// in. The message is copied before the error is freed.
KeychainError platform_failure(GError* error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown error";
    // Error codes are only unique within a domain, so the domain is compared before the code.
    bool refused = error != nullptr && error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_ACCESS_DENIED;
    if (error != nullptr)
        g_error_free(error);
    return {false, (refused ? "Couldn't access platform secure storage: " : "Platform secure storage failure: ") + text};
}

KeychainError missing_item() { return {true, "No matching entry found in secure storage"}; }

} // namespace

std::expected<std::string, KeychainError> keychain_read(std::string_view service, std::string_view account) {
    std::string service_text(service), account_text(account);
    GError* error = nullptr;
    gchar* password = secret_password_lookup_sync(generic_schema(), nullptr, &error, "service", service_text.c_str(),
                                                  "account", account_text.c_str(), nullptr);
    if (error != nullptr)
        return std::unexpected(platform_failure(error));
    // Null without an error means that no item matched, which is why the error is tested first.
    if (password == nullptr)
        return std::unexpected(missing_item());
    std::string value(password);
    // The value is copied out first, because this call clears and frees libsecret's buffer.
    secret_password_free(password);
    if (!is_valid_utf8(value)) {
        // The rejected bytes may still be a secret, so the copy is wiped before it is dropped.
        wipe_string(value);
        return std::unexpected(KeychainError{false, "Data is not UTF-8 encoded"});
    }
    return value;
}

std::expected<void, KeychainError> keychain_write(std::string_view service, std::string_view account,
                                                 std::string_view password) {
    std::string service_text(service), account_text(account), secret(password);
    // The label is what keyring tools display, such as "mail:bob" for service "mail" and account
    // "bob"; lookups use the attributes instead.
    auto label = service_text + ":" + account_text;
    GError* error = nullptr;
    gboolean stored = secret_password_store_sync(generic_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 secret.c_str(), nullptr, &error, "service", service_text.c_str(),
                                                 "account", account_text.c_str(), nullptr);
    // Wiping before the result is examined covers both the success and the failure path.
    wipe_string(secret);
    if (error != nullptr || !stored)
        return std::unexpected(platform_failure(error));
    return {};
}

std::expected<void, KeychainError> keychain_delete(std::string_view service, std::string_view account) {
    std::string service_text(service), account_text(account);
    GError* error = nullptr;
    gboolean removed = secret_password_clear_sync(generic_schema(), nullptr, &error, "service", service_text.c_str(),
                                                  "account", account_text.c_str(), nullptr);
    if (error != nullptr)
        return std::unexpected(platform_failure(error));
    if (!removed)
        return std::unexpected(missing_item());
    return {};
}

} // namespace varelix::platform
