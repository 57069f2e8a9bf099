#pragma once
#include "gst/ReturnsSheets.h"
#include "returns/ZipWriter.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The GST Returns screen's rules that need no widgets: the periods it offers, where a problem's
// document opens, the files it writes.
namespace qv::returns {

struct PeriodChoice {
    QString key;   // "2025-05" or "2025-Q2"
    QString label; // "May 2025" or "Apr–Jun 2025"
};

// The last `count` months (newest first, the current one included), or the last `count` calendar
// quarters.
QList<PeriodChoice> monthChoices(const QDate& today, int count = 24);
QList<PeriodChoice> quarterChoices(const QDate& today, int count = 8);

// The register screen that opens a document of `kind` (the one whose document type it is;
// "sales" for invoices and kinds without a register of their own).
QString registerScreenFor(const QString& kind);

// The sheet's rows as records for a table: cells under "c0", "c1", …
QJsonArray sheetRecords(const gst::returns::Sheet& sheet);
// Whether a sheet's column holds money (shown with two decimals).
bool isMoneyColumn(const QString& heading);
// Columns the screen's section tables leave out: the ones this program never fills and the cess
// (always 0); the workbook keeps them all.
bool isHiddenColumn(const QString& heading);
// A section table's heading for a workbook column ("GSTIN" for "GSTIN/UIN of Recipient").
QString shortHeading(const QString& heading);
// A section table's column width for a heading: as wide as its cells.
int columnWidth(const QString& heading);

// "GSTR1_<GSTIN>_<MMYYYY>.xlsx", "GSTR3B_<GSTIN>_<MMYYYY>.json", "GST_Returns_<GSTIN>_<MMYYYY>.zip".
QString workbookFileName(const QJsonObject& gstr1);
QString gstr3bFileName(const QJsonObject& gstr3b);
QString packFileName(const QJsonObject& gstr1);

// The accountant's pack: both returns as the portal takes them, the workbook, the summary PDF
// and the sales register as CSV.
QList<zip::Entry> packEntries(const QJsonObject& gstr1, const QJsonObject& gstr3b, const QByteArray& workbook, const QByteArray& summaryPdf,
                              const QJsonArray& registerRows, const QString& periodKey);

// Every problem of both returns, GSTR-1's first.
QJsonArray allProblems(const QJsonObject& gstr1, const QJsonObject& gstr3b);

} // namespace qv::returns
