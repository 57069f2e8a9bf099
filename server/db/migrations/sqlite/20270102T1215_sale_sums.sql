-- Sums of the dated sales (issue_date set) over runs of days, kept at each save so that a period is
-- read as a few runs rather than every document: span 1 (one day), 8 and 64 (runs of days aligned on
-- the day number since 1970-01-01, first_day). Money counts with the document's sign (a note
-- subtracts); bills count the documents that add. Accounts listed in sale_sums_built have them; the service
-- builds the others' from sale_items and invoices on their first figures request.
-- Sales without an issue day are read from their rows through covering indexes.
CREATE INDEX invoices_undated_sales ON invoices(account_id, created_at, is_sale, sale_sign, taxable_paise, tax_paise) WHERE issue_date = '';
CREATE INDEX sale_items_undated ON sale_items(account_id, created_at, item_id, quantity, revenue_paise, cost_paise, uncosted_quantity)
    WHERE issue_date = '';
CREATE TABLE sale_item_sums (
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    span INTEGER NOT NULL,
    first_day INTEGER NOT NULL,
    item_id BIGINT NOT NULL, -- 0: the lines that match no item
    quantity REAL NOT NULL,
    revenue_paise BIGINT NOT NULL,
    cost_paise BIGINT NOT NULL,
    uncosted_quantity REAL NOT NULL,
    bills BIGINT NOT NULL,
    PRIMARY KEY (account_id, span, first_day, item_id)
) WITHOUT ROWID;
-- Per quarter hour of the UTC day the documents were created in (0 to 95), with the earliest and
-- latest creation time (only ever widened).
CREATE TABLE sale_bill_sums (
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    span INTEGER NOT NULL,
    first_day INTEGER NOT NULL,
    quarter INTEGER NOT NULL,
    bills BIGINT NOT NULL,
    revenue_paise BIGINT NOT NULL,
    tax_paise BIGINT NOT NULL,
    first_created BIGINT NOT NULL,
    last_created BIGINT NOT NULL,
    PRIMARY KEY (account_id, span, first_day, quarter)
) WITHOUT ROWID;
CREATE TABLE sale_sums_built (
    account_id BIGINT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE
);
-- Dead stock reads the items of the sale movements since a time from the index alone.
CREATE INDEX stock_movements_sale_items ON stock_movements(account_id, reason, created_at, item_id);
