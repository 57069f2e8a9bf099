-- The supplier's bill date of a purchase (YYYY-MM-DD, '' when not given): returns date a purchase by
-- it, else by the day it was recorded.
ALTER TABLE purchases ADD COLUMN bill_date TEXT NOT NULL DEFAULT '';
CREATE INDEX purchases_account_bill_date ON purchases(account_id, bill_date);
-- Turnover above ₹5 crore in the last year: HSN codes of six digits instead of four in the returns.
ALTER TABLE company_profiles ADD COLUMN turnover_above_5cr BOOLEAN NOT NULL DEFAULT FALSE;
