// Session fixture: the real database layer and the real dispatcher, no account files.
#include "support/session_fixture.h"

#include "core/secret.h"
#include "support/call.h"
#include "db/database.h"
#include "idempotence/memo.h"

#include <sodium.h>

#include <stdexcept>

namespace varelix::testing {

namespace {

// Builds a session in order of need: libsodium, a random key, the database pool, the tenant id
// read from it, the holder shared with the App, and last the login. A step that reports failure
// throws, so a test body starts only with a working session. conn() asks the holder for its tenant
// at each call, so login_as and logout affect the connections opened after them.
[[noreturn]] void fail(std::string const& text) { throw std::runtime_error(text); }

} // namespace

SessionFixture::SessionFixture() : m_app(std::make_unique<App>()) {
    // sodium_init returns 1 when it has already run, as for a second fixture in one process; only
    // a negative result is a failure.
    if (sodium_init() < 0)
        fail("sodium_init failed");
    SecretBytes key(32);
    randombytes_buf(key.data(), key.size());
    auto pool = db::open_database(db_path(), key, db::OpenMode::CreateIfMissing);
    if (!pool)
        fail("open_database: " + pool.error().display());
    m_pool = *pool;
    auto tenant = db::read_tenant_id(*m_pool);
    if (!tenant)
        fail("read_tenant_id: " + tenant.error().display());
    m_tenant_id = *tenant;
    m_holder = std::make_shared<TenantContextHolder>();
    m_app->states.manage<TenantContextHolder>(m_holder);
    // The memo is process-wide: results remembered by an earlier session must not answer here.
    idempotence::idempotence_forget_all();
    login_as(m_tenant_id);
}

SessionFixture::~SessionFixture() {
    idempotence::idempotence_forget_all();
    // The installed context was given the pool too, so the holder is emptied before the fixture
    // drops its own handle.
    m_holder->clear();
    m_pool.reset();
}

db::TenantScopedConn SessionFixture::conn() {
    auto context = m_holder->tenant_context_current();
    if (!context)
        fail("no tenant in the holder");
    auto conn = db::tenant_scoped_conn(*context);
    if (!conn)
        fail("tenant_scoped_conn: " + conn.error().display());
    return std::move(*conn);
}

void SessionFixture::logout() {
    idempotence::idempotence_forget_all();
    m_holder->clear();
}

void SessionFixture::login_as(Uuid const& tenant_id) { m_holder->install(TenantContext{m_pool, tenant_id}); }

} // namespace varelix::testing
