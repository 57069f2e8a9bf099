-- What the business figures read of a billing document, written at each save: whether it is a sale,
-- its issue day ('' when it has no valid one: the creation time then dates it), whether it is paid,
-- and the case-folded client name that party ledgers match on. Rows saved before this have
-- figures_saved FALSE and are filled in by the service the first time an account's figures are read.
ALTER TABLE invoices ADD COLUMN is_sale INTEGER NOT NULL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN is_paid INTEGER NOT NULL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN issue_date TEXT NOT NULL DEFAULT '';
ALTER TABLE invoices ADD COLUMN client_key TEXT NOT NULL DEFAULT '';
ALTER TABLE invoices ADD COLUMN figures_saved INTEGER NOT NULL DEFAULT 0;
-- Covering indexes for the period figures and the party ledgers: a row visit would read the whole document.
CREATE INDEX invoices_sale_day ON invoices(account_id, issue_date, created_at, is_sale, total_paise);
CREATE INDEX invoices_client_key ON invoices(account_id, client_key, issue_date, created_at, is_sale, is_paid, total_paise);
CREATE INDEX invoices_figures_pending ON invoices(account_id) WHERE figures_saved = 0;

-- What a sale sold of each item: one row per matched item of the document and one (item_id NULL) for
-- its lines that match no item, dated like the document. revenue_paise is the lines' share of the
-- document total (the shares add up to it); cost_paise is Σ quantity × cost over the lines that carry
-- their own cost, uncosted_quantity the quantity of the others (costed at the item's current price).
CREATE TABLE sale_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    invoice_id BIGINT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    issue_date TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    item_id BIGINT,
    quantity REAL NOT NULL,
    revenue_paise BIGINT NOT NULL,
    cost_paise BIGINT NOT NULL,
    uncosted_quantity REAL NOT NULL
);
CREATE INDEX sale_items_day ON sale_items(account_id, issue_date, created_at, item_id, quantity, revenue_paise, cost_paise, uncosted_quantity);
CREATE INDEX sale_items_invoice ON sale_items(invoice_id);

-- Dead stock asks which items had a sale movement since a time.
CREATE INDEX stock_movements_reason_time ON stock_movements(account_id, reason, created_at);
