#pragma once
#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

// The A4 summary of a period's GST returns for the accountant: the business and period, the GSTR-1
// sections with counts, taxable value and tax by head, the month's totals, the problems the checks
// found, and the GSTR-3B tables. Reads the service's answers (core/gst/Returns.h); needs a
// QGuiApplication (fonts). Throws PdfRenderError when the PDF writer fails.
namespace qv {

QByteArray renderReturnsPdf(const QJsonObject& gstr1, const QJsonObject& gstr3b, const QString& businessName, const QString& periodLabel,
                            const QDate& today);

} // namespace qv
