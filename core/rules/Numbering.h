#pragma once
#include <QString>

// The numbering of new documents, and short readers of the table of kinds (rules/DocumentKinds.h).
namespace qv::billing {

struct Numbering {
    QString prefix;      // "INV"
    QString firstNumber; // "INV-2026-001"
};

// The key of a kind ("invoice", "quotation", …); any other value (after trimming) is "invoice".
QString normalizeKind(const QString& kind);

// Prefix and first number of a kind (normalised first).
Numbering numberingFor(const QString& kind);

// Whether the kind charges no GST (receipts and kacha bills).
bool isUntaxedKind(const QString& kind);

// The number after `previous` for a kind: the run of digits at the very end grows by one and keeps at
// least its width (INV-2026-001 → INV-2026-002, 999 → 1000). A number of digits only gets the kind's
// prefix and "-" (2026 → INV-2027); a number without trailing digits gives the kind's first number.
// An empty `previous` starts from the kind's first number.
QString nextDocumentNumber(const QString& previous, const QString& kind);

} // namespace qv::billing
