-- The provider's route for cancelling an e-way bill (empty until the business sets it), and when a
-- call with the stored credentials last succeeded (NULL until one has).
ALTER TABLE gsp_settings ADD COLUMN cancel_path TEXT NOT NULL DEFAULT '';
ALTER TABLE gsp_settings ADD COLUMN verified_at BIGINT;
