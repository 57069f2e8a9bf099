-- Money received from customers ("in") and paid to vendors ("out"). amount_paise is what changed
-- hands, tds_paise the tax the payer deducted (it settles bills as well), allocated_paise the part of
-- both applied to bills; the rest is an advance on the party's account. party_key is the case-folded
-- party name that ledgers and receivables match on. purchase_id names the purchase whose amount paid
-- at entry this payment records.
CREATE TABLE payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    direction TEXT NOT NULL,
    payment_date TEXT NOT NULL,
    amount_paise BIGINT NOT NULL,
    tds_paise BIGINT NOT NULL DEFAULT 0,
    allocated_paise BIGINT NOT NULL DEFAULT 0,
    mode TEXT NOT NULL DEFAULT 'Cash',
    reference TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    party_id BIGINT,
    party_name TEXT NOT NULL DEFAULT '',
    party_key TEXT NOT NULL DEFAULT '',
    purchase_id BIGINT,
    search_text TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);
CREATE INDEX payments_account_date ON payments(account_id, payment_date, id);
CREATE INDEX payments_account_party ON payments(account_id, party_key, payment_date);

-- What a payment settles: a sale (invoice_id, its number kept for the lists) or a purchase; amount
-- and deducted tax in paise.
CREATE TABLE payment_allocations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    payment_id BIGINT NOT NULL REFERENCES payments(id) ON DELETE CASCADE,
    invoice_id BIGINT REFERENCES invoices(id) ON DELETE CASCADE,
    purchase_id BIGINT REFERENCES purchases(id) ON DELETE CASCADE,
    document_number TEXT NOT NULL DEFAULT '',
    amount_paise BIGINT NOT NULL,
    tds_paise BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX payment_allocations_payment ON payment_allocations(payment_id);
CREATE INDEX payment_allocations_invoice ON payment_allocations(invoice_id);
CREATE INDEX payment_allocations_purchase ON payment_allocations(purchase_id);

-- A document's settled amount (Σ its allocations with their tax), the status it had before the
-- service marked it "Paid" (NULL when the service did not), and its due day as its payload gives it.
ALTER TABLE invoices ADD COLUMN settled_paise BIGINT NOT NULL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN status_before_paid TEXT;
ALTER TABLE invoices ADD COLUMN due_date TEXT NOT NULL DEFAULT '';
ALTER TABLE purchases ADD COLUMN settled_paise BIGINT NOT NULL DEFAULT 0;
UPDATE invoices SET due_date = substr(trim(json_extract(payload, '$.invoice.dueDate')), 1, 10)
    WHERE json_valid(payload) AND json_type(payload, '$.invoice.dueDate') = 'text';

-- The register's rows answer what is paid and due: a sale marked "Paid" counts as paid in full.
UPDATE invoices SET summary = json_set(summary,
    '$.amountPaid', CASE WHEN document_type <> 'quotation' AND lower(trim(status)) = 'paid' THEN total_paise / 100.0 ELSE 0 END,
    '$.balanceDue', CASE WHEN document_type = 'quotation' OR lower(trim(status)) IN ('paid', 'cancelled') THEN 0 ELSE total_paise / 100.0 END)
    WHERE summary <> '';

-- The amount paid entered with a purchase becomes its payment (dated in India's time zone, the default).
INSERT INTO payments (account_id, direction, payment_date, amount_paise, tds_paise, allocated_paise, mode, reference, notes,
                      party_id, party_name, party_key, purchase_id, search_text, created_at, updated_at)
    SELECT account_id, 'out', date(created_at / 1000, 'unixepoch', '+330 minutes'), amount_paid_paise, 0,
           MIN(amount_paid_paise, total_paise), 'Other', 'Purchase #' || id, '', supplier_id, trim(supplier_name),
           lower(trim(supplier_name)), id, lower(trim(supplier_name)) || char(10) || 'purchase #' || id, created_at, created_at
    FROM purchases WHERE amount_paid_paise > 0;
INSERT INTO payment_allocations (account_id, payment_id, purchase_id, amount_paise, tds_paise)
    SELECT account_id, id, purchase_id, allocated_paise, 0 FROM payments WHERE purchase_id IS NOT NULL AND allocated_paise > 0;
UPDATE purchases SET settled_paise = MIN(amount_paid_paise, total_paise) WHERE amount_paid_paise > 0;

-- Parties the business does not want reminded of their dues by the service.
CREATE TABLE party_reminders (
    account_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    customer_id BIGINT NOT NULL,
    do_not_remind INTEGER NOT NULL DEFAULT 0,
    reminded_at BIGINT,
    PRIMARY KEY (account_id, customer_id)
);
