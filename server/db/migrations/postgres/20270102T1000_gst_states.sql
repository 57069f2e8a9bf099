-- The State of a party and of the business (two-digit GST State code), for the place of supply.
ALTER TABLE customers ADD COLUMN state_code TEXT NOT NULL DEFAULT '';
ALTER TABLE company_profiles ADD COLUMN state_code TEXT NOT NULL DEFAULT '';
