-- Audit of every call that sent data outside the computer (cloud models, outside MCP
-- clients): who, what size, how long, whether it failed. Never the content itself.
-- Rows are only inserted and cleared.

CREATE TABLE mindra_audit_log (
    id             TEXT NOT NULL PRIMARY KEY,
    tenant_id      TEXT NOT NULL,
    device_id      TEXT,
    created_at     INTEGER NOT NULL,
    updated_at     INTEGER NOT NULL,
    provider       TEXT NOT NULL,
    model          TEXT NOT NULL,
    task_type      TEXT NOT NULL,
    outcome        TEXT NOT NULL DEFAULT 'ok' CHECK (outcome IN ('ok', 'error')),
    request_bytes  INTEGER NOT NULL,
    response_bytes INTEGER,
    tokens_in      INTEGER,
    tokens_out     INTEGER,
    duration_ms    INTEGER NOT NULL,
    error_kind     TEXT
) STRICT;

CREATE INDEX idx_mindra_audit_tenant_created ON mindra_audit_log (tenant_id, created_at DESC);
