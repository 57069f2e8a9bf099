-- The register's pages: search_text is the lower-cased number, client name and phone a search
-- matches; the index answers a page, the tab counts and the sums without reading the rows.
ALTER TABLE invoices ADD COLUMN search_text TEXT NOT NULL DEFAULT '';
UPDATE invoices SET search_text = lower(invoice_number || ' ' || client_name || ' ' || coalesce(json_extract(payload, '$.client.phone'), ''));
CREATE INDEX invoices_register ON invoices(account_id, document_type, created_at, id, status, total_paise, settled_paise, credited_paise, search_text);
