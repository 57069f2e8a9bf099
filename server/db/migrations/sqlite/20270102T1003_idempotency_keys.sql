-- Creates answered once per Idempotency-Key: the key of a signed-in account's POST with a hash of
-- the request and its answer, for a day. status is NULL while the request holding the key runs.
CREATE TABLE idempotency_keys (
    account_id INTEGER NOT NULL,
    idem_key TEXT NOT NULL,
    fingerprint TEXT NOT NULL,
    status INTEGER,
    answer TEXT,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, idem_key)
);
CREATE INDEX idempotency_keys_created ON idempotency_keys(created_at);
