-- The business's own profile (one per account), its bank accounts and signatures.
CREATE TABLE company_profiles (
    account_id BIGINT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    logo_url TEXT NOT NULL DEFAULT '',
    trade_brand_name TEXT NOT NULL DEFAULT '',
    company_name TEXT NOT NULL DEFAULT '',
    phone_country_code TEXT NOT NULL DEFAULT '+91',
    phone TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    gstin TEXT NOT NULL DEFAULT '',
    pan_number TEXT NOT NULL DEFAULT '',
    billing_address TEXT NOT NULL DEFAULT '',
    shipping_address TEXT NOT NULL DEFAULT '',
    updated_at BIGINT NOT NULL
);

-- opening_balance_paise is NULL when no opening balance was given.
CREATE TABLE bank_accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    account_holder_name TEXT NOT NULL DEFAULT '',
    account_number TEXT NOT NULL,
    ifsc_code TEXT NOT NULL,
    bank_name TEXT NOT NULL,
    branch_name TEXT NOT NULL,
    upi_id TEXT NOT NULL DEFAULT '',
    upi_number TEXT NOT NULL DEFAULT '',
    opening_balance_paise BIGINT,
    notes TEXT NOT NULL DEFAULT '',
    is_default INTEGER NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);
CREATE INDEX bank_accounts_account ON bank_accounts(account_id, id);

CREATE TABLE signatures (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    image_data TEXT NOT NULL,
    is_default INTEGER NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);
CREATE INDEX signatures_account ON signatures(account_id, id);
