-- Each account's GST Suvidha Provider connection for e-way bills. The password is sealed with the
-- service's secret key (nonce and ciphertext, Base64); it is never stored in the clear.
CREATE TABLE gsp_settings (
    account_id BIGINT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    provider TEXT NOT NULL,
    base_url TEXT NOT NULL,
    generate_path TEXT NOT NULL,
    gstin TEXT NOT NULL,
    username TEXT NOT NULL,
    password_sealed TEXT NOT NULL,
    updated_at BIGINT NOT NULL
);
