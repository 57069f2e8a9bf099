-- The summary list reads only this index, newest first, without a sort and without the rows (their
-- payload makes them long): the SQLite schema has had its like since the summary column came.
CREATE INDEX invoices_summary ON invoices (account_id, document_type, created_at, id) INCLUDE (summary);
