-- The register's pages: search_text is the lower-cased number, client name and phone a search
-- matches (the phone read from the summary record, the smaller JSON). One index gives a page of a
-- tab and search newest first, the other the tab counts and sums in status order; neither reads
-- the rows.
ALTER TABLE invoices ADD COLUMN search_text TEXT NOT NULL DEFAULT '';
UPDATE invoices SET search_text = lower(invoice_number || ' ' || client_name || ' ' || coalesce(CASE WHEN summary <> '' THEN CAST(summary AS jsonb) -> 'payload' -> 'client' ->> 'phone' END, ''));
CREATE INDEX invoices_register_page ON invoices (account_id, document_type, created_at, id) INCLUDE (status, search_text);
CREATE INDEX invoices_register_sums ON invoices (account_id, document_type, status) INCLUDE (total_paise, settled_paise, credited_paise, search_text);
