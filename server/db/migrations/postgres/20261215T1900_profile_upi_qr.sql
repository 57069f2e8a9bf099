-- Whether billing PDFs print a UPI QR code beside the bank details (off unless the business turns it on).
ALTER TABLE company_profiles ADD COLUMN upi_qr_on_pdf BOOLEAN NOT NULL DEFAULT FALSE;
