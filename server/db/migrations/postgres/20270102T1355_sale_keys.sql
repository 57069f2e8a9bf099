-- The period's sales in date order, by their keys alone (the financial report orders them before it
-- reads a page): an index here does not carry the row's id as SQLite's do, so it is written in.
CREATE INDEX invoices_sale_keys ON invoices (account_id, issue_date, created_at, id) WHERE is_sale = TRUE;
