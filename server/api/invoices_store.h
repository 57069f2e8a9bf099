#pragma once
#include "db/Database.h"

#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// How billing documents are stored besides their figures: the logo and signature images kept once
// per account, and the register's summary of each document.
namespace qv::server::api::invoices {

// A payload as stored: its logo (company.logoUrl) and signature (signature.imageData) data URLs
// replaced by "" and kept in document_images under their SHA-256; the hashes are "" for none.
struct StoredPayload {
    QJsonObject payload;
    QString logoHash;
    QString signatureHash;
};

StoredPayload takeOutImages(db::Sql& sql, qint64 accountId, QJsonObject payload);

// The hashes' data URLs (one query); a hash without a stored image is left out.
QHash<QString, QString> imagesByHash(db::Sql& sql, qint64 accountId, const QStringList& hashes);

// The payload as it was saved, its images put back.
QJsonObject putBackImages(QJsonObject payload, const QString& logoHash, const QString& signatureHash, const QHash<QString, QString>& images);

// What a register row reads of a document besides the record's fields: documentType; client email,
// phone; invoice issueDate, originalNumber (a note's) and number when it differs from `number`, the one saved under; payment
// upiId, bankName; ewayBill. Null and missing fields are left out. The client's name and the status
// are the record's clientName and status.
QJsonObject summaryPayload(const QJsonObject& payload, const QString& number);

// What a register search matches: the number, the client's name and phone, lower-cased.
QString searchText(const QString& number, const QString& clientName, const QJsonObject& payload);

// Writes the summary and search_text columns of a saved document: its list record (`saved` holds the record fields as
// the save returned them) with the summary payload.
void writeSummary(db::Sql& sql, qint64 accountId, const QString& number, const QJsonObject& payload, db::Row saved);

// A generated e-way bill whose validity has passed reads "expired". On a payload object, and on the
// JSON text of a list record (`isRecord`) or of a payload; texts without such a bill come back as
// they are, without being parsed.
QJsonObject withExpiredEway(QJsonObject payload, qint64 nowMs);
QByteArray withExpiredEway(const QByteArray& json, bool isRecord, qint64 nowMs);
// False when the JSON text surely holds no generated bill (a quick scan, without parsing).
bool mayHaveGeneratedEway(QByteArrayView json);

// Appends one list record as JSON text: `payload` (JSON text, spliced as it is) and the record fields
// of `row` (invoice_number, status, total_paise, client_name, created_at, updated_at, with document_type
// and settled_paise the balance: amountPaid, balanceDue, and adjustedBy when notes adjust it), written directly: a list of
// thousands of records is mostly this.
void appendRecordText(QByteArray& out, const db::Row& row, QByteArrayView payload);

// Milliseconds since the epoch as ISO-8601 UTC text, as db::isoTime writes it ("2026-04-20T10:15:30.123Z").
void appendIsoTime(QByteArray& out, qint64 ms);

} // namespace qv::server::api::invoices
