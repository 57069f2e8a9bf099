-- Credit and debit notes. A note keeps the number of the document it adjusts (original_number, '' for
-- other documents); the adjusted document keeps what its live credit notes take off its payable
-- (credited_paise) and the numbers of its live notes (adjusted_by, ", " between them). sale_sign is how a
-- sale counts in the figures: -1 for a credit note, +1 otherwise.
ALTER TABLE invoices ADD COLUMN original_number TEXT NOT NULL DEFAULT '';
ALTER TABLE invoices ADD COLUMN credited_paise BIGINT NOT NULL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN adjusted_by TEXT NOT NULL DEFAULT '';
ALTER TABLE invoices ADD COLUMN sale_sign INTEGER NOT NULL DEFAULT 1;
CREATE INDEX invoices_original ON invoices(account_id, original_number) WHERE original_number <> '';

-- The business's GST registration: "Regular", "Composition" or "Unregistered" (bills of supply, no tax).
ALTER TABLE company_profiles ADD COLUMN registration_type TEXT NOT NULL DEFAULT 'Regular';
