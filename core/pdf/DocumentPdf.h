#pragma once
#include "pdf/BankDetails.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <stdexcept>

class QPageLayout;
class QPagedPaintDevice;
class QPainter;

// The A4 PDF of one billing document, built from the stored document record alone (`payload`,
// `billNumber`, `date`, `customer`, `phone`). Needs a QGuiApplication (fonts); no widgets, any thread.
namespace qv {

inline constexpr auto kPdfMediaType = "application/pdf";

class PdfRenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a PDF of pages laid out as `page` (A4 portrait without margins when none is given),
// titled `title`, painted by `paint` on a started painter, at a resolution that keeps font sizes
// whole device pixels. Throws PdfRenderError when the writer fails.
QByteArray writePdf(const QString& title, const std::function<void(QPagedPaintDevice&, QPainter&)>& paint);
QByteArray writePdf(const QPageLayout& page, const QString& title, const std::function<void(QPagedPaintDevice&, QPainter&)>& paint);

// Draws the document's A4 pages on a started painter: a PDF writer, or a printer set to A4 with the
// full page as its paint area, so that print and PDF are the same pages.
void paintDocument(QPagedPaintDevice& device, QPainter& painter, const QJsonObject& record, const QString& companyName,
                   const BankDetails& bank);

// The PDF file contents. Throws PdfRenderError only when the PDF writer fails; images that cannot be
// drawn are left out.
QByteArray renderDocumentPdf(const QJsonObject& record, const QString& companyName, const BankDetails& bank);

// Resolves the bank details first (the account list is fetched only when the document's own details
// are incomplete; a failed fetch falls back to them), then renders.
QFuture<QByteArray> renderDocumentPdf(const QJsonObject& record, const QString& companyName,
    const BankAccountsFetch& fetchAccounts);

// The document's own bank details, normalised, for rendering without the service.
BankDetails documentBankDetails(const QJsonObject& record);

// Renders and writes the file atomically; on any failure nothing is written and PdfRenderError is thrown.
void writeDocumentPdf(const QString& path, const QJsonObject& record, const QString& companyName, const BankDetails& bank);

} // namespace qv
