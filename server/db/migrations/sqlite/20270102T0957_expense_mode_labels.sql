-- Entries paid by bank transfer are found by the mode's label too ("bank transfer").
UPDATE expenses SET search_text = search_text || char(10) || 'bank transfer' WHERE payment_mode = 'bank_transfer';
