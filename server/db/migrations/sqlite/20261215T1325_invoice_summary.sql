-- The register's rows: summary is the compact JSON of the few payload fields a row reads, written at
-- each save. Logos and signatures are kept once per account in document_images under the SHA-256 of
-- their data URL; logo_hash / signature_hash name the image taken out of the stored payload ('' for
-- none, and for rows saved before: their payload still carries its images).
ALTER TABLE invoices ADD COLUMN summary TEXT NOT NULL DEFAULT '';
ALTER TABLE invoices ADD COLUMN logo_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE invoices ADD COLUMN signature_hash TEXT NOT NULL DEFAULT '';

CREATE TABLE document_images (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    hash TEXT NOT NULL,
    data_url TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX document_images_hash ON document_images(account_id, hash);

-- Null fields are left out (json_patch drops them), as the service writes the summary.
UPDATE invoices SET summary = json_patch('{}', json_object(
    'documentType', payload -> '$.documentType',
    'client', json_object('name', payload -> '$.client.name', 'email', payload -> '$.client.email', 'phone', payload -> '$.client.phone'),
    'invoice', json_object('number', payload -> '$.invoice.number', 'issueDate', payload -> '$.invoice.issueDate', 'status', payload -> '$.invoice.status'),
    'payment', json_object('upiId', payload -> '$.payment.upiId', 'bankName', payload -> '$.payment.bankName'),
    'ewayBill', payload -> '$.ewayBill'));

-- The summary list reads only this index: a row's summary sits after its payload, which spills into
-- overflow pages that a table read would walk through.
CREATE INDEX invoices_summary ON invoices(account_id, document_type, created_at, id, invoice_number, status, total_paise, client_name, updated_at, summary);

-- What a document has already done to stock: its "sale" / "sale_return" movements, by number.
CREATE INDEX stock_movements_reference ON stock_movements(account_id, reference);
