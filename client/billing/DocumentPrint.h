#pragma once
#include "pdf/BankDetails.h"

#include <QJsonObject>
#include <QString>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// Printing a billing document: the same A4 pages as its PDF, drawn by the same code on the printer.
namespace qv::printing {

// A4 portrait with the whole sheet as the paint area (the document draws its own margins).
void setUpPrinter(QPrinter& printer, const QString& documentName);

// Draws the document on the printer; false when the printer cannot be painted on.
bool printDocument(QPrinter& printer, const QJsonObject& record, const QString& companyName, const BankDetails& bank);

// The print preview, from which the system print dialog prints.
void showPrintPreview(QWidget* parent, const QJsonObject& record, const QString& companyName, const BankDetails& bank);
// Gives the preview's tool bar fields the room the program's roomy style sheet takes from them
// (the zoom field's value was cut off).
void fitPreviewTools(QPrintPreviewDialog& preview);

} // namespace qv::printing
