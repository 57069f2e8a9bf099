#pragma once
#include <QWidget>

namespace qv {

class InvoiceStore;

// The form in which the user fills in the document held by the billing store, shown inside the sales
// register's drawer. The register prepares, duplicates or loads the document before showing it.
class InvoiceEditor : public QWidget {
    Q_OBJECT
public:
    // `store` is the program-wide billing store (not owned). `documentType`: "invoice", "quotation",
    // "receipt", "kacha" or "barcode".
    InvoiceEditor(InvoiceStore* store, const QString& documentType, QWidget* parent = nullptr);

    // Called by the register each time the drawer opens: `created` is true for a new or duplicated
    // document (saving it must not replace a stored one of the same number), false for a loaded one.
    void begin(bool created);

Q_SIGNALS:
    // After a successful save; the register closes the drawer and reloads its list.
    void saved();
    // "company" (Create Profile) or "customers" (add customer); the register closes the drawer.
    void navigate(const QString& screenKey);
};

} // namespace qv
