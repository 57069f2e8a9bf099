-- Customers and vendors (party_type). opening_balance_paise is whole paise, 0 when none was given.
-- search_text is the service's lower-cased name, phone, e-mail and GSTIN, one per line.
CREATE TABLE customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    full_name TEXT NOT NULL,
    party_type TEXT NOT NULL,
    phone_country_code TEXT NOT NULL DEFAULT '+91',
    phone TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    gstin TEXT NOT NULL DEFAULT '',
    billing_address TEXT NOT NULL DEFAULT '',
    shipping_address TEXT NOT NULL DEFAULT '',
    opening_balance_type TEXT NOT NULL DEFAULT 'debit',
    opening_balance_paise BIGINT NOT NULL DEFAULT 0,
    tds_enabled INTEGER NOT NULL DEFAULT 0,
    notes TEXT NOT NULL DEFAULT '',
    tags TEXT NOT NULL DEFAULT '',
    discount TEXT NOT NULL DEFAULT '',
    cc_emails TEXT NOT NULL DEFAULT '',
    pricelist TEXT NOT NULL DEFAULT '',
    credit_limit TEXT NOT NULL DEFAULT '',
    search_text TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);
-- Pages newest first and counts; searches shorter than three characters read the search texts from
-- the second index, which holds them next to the key (half the time of reading them from the rows).
CREATE INDEX customers_account ON customers(account_id, party_type, id);
CREATE INDEX customers_account_search ON customers(account_id, party_type, id, search_text);

-- Infix search: a B-tree cannot serve "contains", and a scan of an account's 100,000 search texts
-- takes 20-30 ms. An FTS5 trigram index finds a search of three characters or more as a phrase of
-- its trigrams, which matches exactly the texts that contain it, in well under a millisecond for a
-- selective search. The index reads the text from the table (external content), kept by triggers.
CREATE VIRTUAL TABLE customers_search USING fts5(search_text, content='customers', content_rowid='id', tokenize='trigram case_sensitive 1');
CREATE TRIGGER customers_search_insert AFTER INSERT ON customers BEGIN INSERT INTO customers_search(rowid, search_text) VALUES (new.id, new.search_text); END;
CREATE TRIGGER customers_search_delete AFTER DELETE ON customers BEGIN INSERT INTO customers_search(customers_search, rowid, search_text) VALUES ('delete', old.id, old.search_text); END;
CREATE TRIGGER customers_search_update AFTER UPDATE OF search_text ON customers BEGIN INSERT INTO customers_search(customers_search, rowid, search_text) VALUES ('delete', old.id, old.search_text); INSERT INTO customers_search(rowid, search_text) VALUES (new.id, new.search_text); END;
