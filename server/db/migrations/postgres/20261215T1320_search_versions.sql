-- A version per account and searched list, raised by every change that a search can see. The
-- service keeps big accounts' search texts in memory and reloads them when the version moves.
-- No foreign key: deleting an account removes its rows, whose triggers still write here.
CREATE TABLE search_versions (
    account_id BIGINT NOT NULL,
    table_name TEXT NOT NULL,
    version BIGINT NOT NULL,
    PRIMARY KEY (account_id, table_name)
);
-- Statement triggers over the changed rows: one write per account and statement. A row trigger
-- would update the version row once per changed row, and a bulk change in one transaction (an
-- account deleted with its 100,000 parties) would walk an ever longer chain of row versions.
CREATE FUNCTION raise_search_version_added() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO search_versions (account_id, table_name, version) SELECT DISTINCT account_id, TG_TABLE_NAME, 1 FROM new_rows ON CONFLICT (account_id, table_name) DO UPDATE SET version = search_versions.version + 1; RETURN NULL; END $$;
CREATE FUNCTION raise_search_version_removed() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO search_versions (account_id, table_name, version) SELECT DISTINCT account_id, TG_TABLE_NAME, 1 FROM old_rows ON CONFLICT (account_id, table_name) DO UPDATE SET version = search_versions.version + 1; RETURN NULL; END $$;
CREATE FUNCTION raise_customers_search_version() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO search_versions (account_id, table_name, version) SELECT DISTINCT n.account_id, 'customers', 1 FROM new_rows n JOIN old_rows o ON o.id = n.id WHERE n.search_text <> o.search_text OR n.party_type <> o.party_type ON CONFLICT (account_id, table_name) DO UPDATE SET version = search_versions.version + 1; RETURN NULL; END $$;
CREATE FUNCTION raise_items_search_version() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO search_versions (account_id, table_name, version) SELECT DISTINCT n.account_id, 'items', 1 FROM new_rows n JOIN old_rows o ON o.id = n.id WHERE n.search_text <> o.search_text ON CONFLICT (account_id, table_name) DO UPDATE SET version = search_versions.version + 1; RETURN NULL; END $$;
CREATE TRIGGER customers_version_insert AFTER INSERT ON customers REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION raise_search_version_added();
CREATE TRIGGER customers_version_delete AFTER DELETE ON customers REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION raise_search_version_removed();
CREATE TRIGGER customers_version_update AFTER UPDATE ON customers REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION raise_customers_search_version();
CREATE TRIGGER items_version_insert AFTER INSERT ON items REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION raise_search_version_added();
CREATE TRIGGER items_version_delete AFTER DELETE ON items REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION raise_search_version_removed();
CREATE TRIGGER items_version_update AFTER UPDATE ON items REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION raise_items_search_version();
