-- Billing documents: one row per document number within an account; the document itself is kept as
-- the JSON text that was sent, with the figures the lists need beside it.
CREATE TABLE invoices (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    invoice_number TEXT NOT NULL,
    document_type TEXT NOT NULL,
    payload TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT '',
    client_name TEXT NOT NULL DEFAULT '',
    total_paise BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL,
    UNIQUE (account_id, invoice_number)
);
CREATE INDEX invoices_account_type ON invoices(account_id, document_type, created_at, id);
