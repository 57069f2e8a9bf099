-- Bills received from suppliers. payload is the JSON object {"items": [...]} of the lines as sent
-- (productId, productName, quantity, purchasePrice); total_paise is computed by the service from them.
-- supplier_id names the vendor record when one was picked (kept as a number; no foreign key, so a
-- purchase outlives its vendor record).
CREATE TABLE purchases (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    supplier_id BIGINT,
    supplier_name TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'received',
    notes TEXT NOT NULL DEFAULT '',
    total_paise BIGINT NOT NULL DEFAULT 0,
    amount_paid_paise BIGINT NOT NULL DEFAULT 0,
    payload TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);
-- Newest first per account; period figures read an account's range of created_at.
CREATE INDEX purchases_account_created ON purchases(account_id, created_at, id);
