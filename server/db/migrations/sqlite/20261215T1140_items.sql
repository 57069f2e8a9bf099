-- Products and services. Pictures are kept once per account in item_images under the SHA-256 of
-- their data URL (image_hash, '' for none). search_text is the searched texts joined and lower-cased.
CREATE TABLE item_images (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    hash TEXT NOT NULL,
    data_url TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX item_images_hash ON item_images(account_id, hash);

CREATE TABLE items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    item_type TEXT NOT NULL DEFAULT 'Product',
    product_name TEXT NOT NULL,
    sku TEXT NOT NULL DEFAULT '',
    selling_price_paise BIGINT,
    selling_price_tax_mode TEXT NOT NULL DEFAULT 'with_tax',
    tax_rate REAL,
    primary_unit TEXT NOT NULL DEFAULT '',
    hsn_sac TEXT NOT NULL DEFAULT '',
    purchase_price_paise BIGINT,
    purchase_price_tax_mode TEXT NOT NULL DEFAULT 'with_tax',
    barcode TEXT NOT NULL DEFAULT '',
    category TEXT NOT NULL DEFAULT '',
    description TEXT NOT NULL DEFAULT '',
    opening_quantity REAL NOT NULL DEFAULT 0,
    opening_purchase_price_paise BIGINT,
    opening_stock_value_paise BIGINT,
    cess TEXT NOT NULL DEFAULT '',
    show_online_discount INTEGER NOT NULL DEFAULT 0,
    inventory_tracking INTEGER NOT NULL DEFAULT 0,
    low_stock_alert INTEGER NOT NULL DEFAULT 0,
    discount REAL,
    discount_type TEXT NOT NULL DEFAULT 'percent',
    brand TEXT NOT NULL DEFAULT '',
    wholesale_price_paise BIGINT,
    reorder_level REAL,
    maximum_stock REAL,
    status TEXT NOT NULL DEFAULT 'active',
    custom_fields TEXT NOT NULL DEFAULT '[]',
    image_hash TEXT NOT NULL DEFAULT '',
    search_text TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);
CREATE INDEX items_account ON items(account_id, id);
CREATE UNIQUE INDEX items_barcode ON items(account_id, barcode) WHERE barcode <> '';
-- Searches of three characters or more go through a trigram index of search_text (kept by the
-- triggers); shorter ones scan this narrow index instead of the wide rows.
CREATE INDEX items_search ON items(account_id, search_text);
CREATE VIRTUAL TABLE item_search USING fts5(search_text, content = 'items', content_rowid = 'id', tokenize = 'trigram');
CREATE TRIGGER items_search_insert AFTER INSERT ON items BEGIN INSERT INTO item_search (rowid, search_text) VALUES (new.id, new.search_text); END;
CREATE TRIGGER items_search_delete AFTER DELETE ON items BEGIN INSERT INTO item_search (item_search, rowid, search_text) VALUES ('delete', old.id, old.search_text); END;
CREATE TRIGGER items_search_update AFTER UPDATE OF search_text ON items BEGIN INSERT INTO item_search (item_search, rowid, search_text) VALUES ('delete', old.id, old.search_text); INSERT INTO item_search (rowid, search_text) VALUES (new.id, new.search_text); END;

-- Every change of an item's quantity: reason "opening", "adjustment", "purchase", "sale", "sale_return".
-- item_id stays when the item is deleted; the name and barcode are those at the time.
CREATE TABLE stock_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    item_id BIGINT NOT NULL,
    product_name TEXT NOT NULL,
    barcode TEXT NOT NULL DEFAULT '',
    reason TEXT NOT NULL,
    reference TEXT NOT NULL DEFAULT '',
    quantity_change REAL NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX stock_movements_item ON stock_movements(account_id, item_id, id);
CREATE INDEX stock_movements_time ON stock_movements(account_id, created_at);

-- Category and brand names; name_key is the case-folded name, unique per account.
CREATE TABLE categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX categories_name ON categories(account_id, name_key);

CREATE TABLE brands (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX brands_name ON brands(account_id, name_key);
