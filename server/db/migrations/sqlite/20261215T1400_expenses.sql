-- Day-to-day spending. expense_date is the ISO day (YYYY-MM-DD); money in whole paise.
-- search_text is the lower-cased category, vendor, payment mode, reference and notes, one per line.
CREATE TABLE expenses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expense_date TEXT NOT NULL,
    category TEXT NOT NULL DEFAULT '',
    vendor_name TEXT NOT NULL DEFAULT '',
    payment_mode TEXT NOT NULL DEFAULT '',
    amount_paise BIGINT NOT NULL DEFAULT 0,
    tax_amount_paise BIGINT NOT NULL DEFAULT 0,
    reference_no TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    receipt_url TEXT NOT NULL DEFAULT '',
    search_text TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);
-- Pages by day, newest first; period figures read an account's days.
CREATE INDEX expenses_account_date ON expenses(account_id, expense_date, id);
CREATE VIRTUAL TABLE expenses_search USING fts5(search_text, content='expenses', content_rowid='id', tokenize='trigram case_sensitive 1');
CREATE TRIGGER expenses_search_insert AFTER INSERT ON expenses BEGIN INSERT INTO expenses_search(rowid, search_text) VALUES (new.id, new.search_text); END;
CREATE TRIGGER expenses_search_delete AFTER DELETE ON expenses BEGIN INSERT INTO expenses_search(expenses_search, rowid, search_text) VALUES ('delete', old.id, old.search_text); END;
CREATE TRIGGER expenses_search_update AFTER UPDATE OF search_text ON expenses BEGIN INSERT INTO expenses_search(expenses_search, rowid, search_text) VALUES ('delete', old.id, old.search_text); INSERT INTO expenses_search(rowid, search_text) VALUES (new.id, new.search_text); END;
