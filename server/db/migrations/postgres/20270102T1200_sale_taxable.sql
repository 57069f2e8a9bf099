-- Each document's taxable value and the GST it charged, kept with its other figures: revenue is the taxable
-- value and the tax a figure of its own. Documents saved before get them on the next figures request.
ALTER TABLE invoices ADD COLUMN taxable_paise BIGINT NOT NULL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN tax_paise BIGINT NOT NULL DEFAULT 0;
UPDATE invoices SET figures_saved = FALSE;
