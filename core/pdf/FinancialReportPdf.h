#pragma once
#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

// The A4 PDF of a financial report as the service answers it (`summary`, `invoices`, `expenses`,
// `range`, `company`): the heading, four figure cards, then the invoices and the expenses of the
// period as tables that run on over further pages. Needs a QGuiApplication (fonts); no widgets.
namespace qv {

// The PDF file contents; `title` is the report's own title ("Monthly Report"), `today` the date
// printed at the top right. Throws PdfRenderError when the PDF writer fails.
QByteArray renderFinancialReportPdf(const QJsonObject& report, const QString& title, const QDate& today);

namespace pdf {
// The height of a table row whose tallest cell has `lines` lines: 10 mm, and one line pitch more
// for each further line.
double reportRowHeight(int lines);
} // namespace pdf

} // namespace qv
