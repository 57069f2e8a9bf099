-- A version per account and searched list, raised by every change that a search can see. The
-- service keeps big accounts' search texts in memory and reloads them when the version moves.
-- No foreign key: deleting an account removes its rows, whose triggers still write here.
CREATE TABLE search_versions (
    account_id BIGINT NOT NULL,
    table_name TEXT NOT NULL,
    version BIGINT NOT NULL,
    PRIMARY KEY (account_id, table_name)
);
CREATE TRIGGER customers_version_insert AFTER INSERT ON customers BEGIN INSERT INTO search_versions (account_id, table_name, version) VALUES (new.account_id, 'customers', 1) ON CONFLICT (account_id, table_name) DO UPDATE SET version = version + 1; END;
CREATE TRIGGER customers_version_delete AFTER DELETE ON customers BEGIN INSERT INTO search_versions (account_id, table_name, version) VALUES (old.account_id, 'customers', 1) ON CONFLICT (account_id, table_name) DO UPDATE SET version = version + 1; END;
CREATE TRIGGER customers_version_update AFTER UPDATE OF search_text, party_type ON customers BEGIN INSERT INTO search_versions (account_id, table_name, version) VALUES (new.account_id, 'customers', 1) ON CONFLICT (account_id, table_name) DO UPDATE SET version = version + 1; END;
CREATE TRIGGER items_version_insert AFTER INSERT ON items BEGIN INSERT INTO search_versions (account_id, table_name, version) VALUES (new.account_id, 'items', 1) ON CONFLICT (account_id, table_name) DO UPDATE SET version = version + 1; END;
CREATE TRIGGER items_version_delete AFTER DELETE ON items BEGIN INSERT INTO search_versions (account_id, table_name, version) VALUES (old.account_id, 'items', 1) ON CONFLICT (account_id, table_name) DO UPDATE SET version = version + 1; END;
CREATE TRIGGER items_version_update AFTER UPDATE OF search_text ON items BEGIN INSERT INTO search_versions (account_id, table_name, version) VALUES (new.account_id, 'items', 1) ON CONFLICT (account_id, table_name) DO UPDATE SET version = version + 1; END;
