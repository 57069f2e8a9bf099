-- Tokens of accounts an administrator deactivated or deleted, kept until they would have expired so
-- that their holders are told why they were signed out.
CREATE TABLE ended_sessions (
    token_hash TEXT PRIMARY KEY,
    expires_at BIGINT NOT NULL
);
CREATE INDEX ended_sessions_expiry ON ended_sessions(expires_at);

-- Purchases became a menu key of their own: saved lists keep the purchases they always had.
UPDATE users SET menu_permissions = substr(menu_permissions, 1, length(menu_permissions) - 1) || ',"purchases"]'
WHERE role = 'user' AND menu_permissions LIKE '[_%]' AND menu_permissions NOT LIKE '%"purchases"%';
