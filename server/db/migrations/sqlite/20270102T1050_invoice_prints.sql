-- How many times each billing document was printed: a reprint says "DUPLICATE" under its title.
ALTER TABLE invoices ADD COLUMN print_count INTEGER NOT NULL DEFAULT 0;
