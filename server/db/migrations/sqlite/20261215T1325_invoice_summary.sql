-- The register's rows: summary is the document's whole list record as JSON text (number, total,
-- status, client name, times, and a payload of only the fields a row reads), written at each save. Logos and signatures are kept once per account in document_images under the SHA-256 of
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

-- Null payload fields are left out (json_patch drops them), as the service writes them. Times as
-- ISO-8601 UTC with milliseconds (char(58) is ":").
UPDATE invoices SET summary = json_object(
    'payload', json_patch('{}', json_object(
        'documentType', payload -> '$.documentType',
        'client', json_object('name', payload -> '$.client.name', 'email', payload -> '$.client.email', 'phone', payload -> '$.client.phone'),
        'invoice', json_object('number', payload -> '$.invoice.number', 'issueDate', payload -> '$.invoice.issueDate', 'status', payload -> '$.invoice.status'),
        'payment', json_object('upiId', payload -> '$.payment.upiId', 'bankName', payload -> '$.payment.bankName'),
        'ewayBill', payload -> '$.ewayBill')),
    'clientName', client_name,
    'createdAt', replace(strftime('%Y-%m-%dT%H.%M.%S', created_at / 1000, 'unixepoch'), '.', char(58)) || printf('.%03dZ', created_at % 1000),
    'invoiceNumber', invoice_number,
    'status', status,
    'total', total_paise / 100.0,
    'updatedAt', replace(strftime('%Y-%m-%dT%H.%M.%S', updated_at / 1000, 'unixepoch'), '.', char(58)) || printf('.%03dZ', updated_at % 1000));

-- The summary list reads only this index: a row's summary sits after its payload, which spills into
-- overflow pages that a table read would walk through.
CREATE INDEX invoices_summary ON invoices(account_id, document_type, created_at, id, summary);

-- What a document has already done to stock: its "sale" / "sale_return" movements, by number.
CREATE INDEX stock_movements_reference ON stock_movements(account_id, reference);
