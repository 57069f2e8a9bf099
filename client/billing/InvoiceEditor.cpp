#include "billing/InvoiceEditor.h"

namespace qv {

InvoiceEditor::InvoiceEditor(InvoiceStore* store, const QString& documentType, QWidget* parent) : QWidget(parent)
{
    Q_UNUSED(store);
    Q_UNUSED(documentType);
}

void InvoiceEditor::begin(bool created)
{
    Q_UNUSED(created);
}

} // namespace qv
