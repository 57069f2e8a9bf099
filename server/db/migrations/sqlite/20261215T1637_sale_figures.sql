-- What the business figures read of a billing document, written at each save: whether it is a sale,
-- its issue day ('' when it has no valid one: the creation time then dates it), whether it is paid,
-- and the case-folded client name that party ledgers match on. Rows saved before this have
-- figures_saved FALSE and are filled in by the service the first time an account's figures are read.
ALTER TABLE invoices ADD COLUMN is_sale INTEGER NOT NULL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN is_paid INTEGER NOT NULL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN issue_date TEXT NOT NULL DEFAULT '';
ALTER TABLE invoices ADD COLUMN client_key TEXT NOT NULL DEFAULT '';
ALTER TABLE invoices ADD COLUMN figures_saved INTEGER NOT NULL DEFAULT 0;
CREATE INDEX invoices_sale_day ON invoices(account_id, issue_date, created_at);
CREATE INDEX invoices_client_key ON invoices(account_id, client_key);
CREATE INDEX invoices_figures_pending ON invoices(account_id) WHERE figures_saved = 0;

-- One row per counting line of a sale, dated like its document. item_id is the matched item (NULL
-- when the line matches none); revenue_paise is the line's share of the document total (the shares
-- add up to it); cost_paise is quantity × the line's own cost, NULL when the line carries none.
CREATE TABLE sale_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    invoice_id BIGINT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    issue_date TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    item_id BIGINT,
    quantity REAL NOT NULL,
    revenue_paise BIGINT NOT NULL,
    cost_paise BIGINT
);
CREATE INDEX sale_lines_day ON sale_lines(account_id, issue_date, created_at);
CREATE INDEX sale_lines_invoice ON sale_lines(invoice_id);

-- Dead stock asks which items had a sale movement since a time.
CREATE INDEX stock_movements_reason_time ON stock_movements(account_id, reason, created_at);
