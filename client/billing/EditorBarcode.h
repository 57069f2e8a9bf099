#pragma once
#include "catalogue/CameraScanner.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class InvoiceStore;
class MessageLine;

// Adds products to the document by barcode: a scanner gun types the code and Enter into the field,
// "Add" looks up a typed one, "Scan with camera" reads one from the camera. A code no product
// carries can be given to a new product on the spot ("Create & Add").
class BarcodeBlock : public QWidget {
    Q_OBJECT
public:
    BarcodeBlock(InvoiceStore* store, const QString& kind, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cameraButton() const { return m_camera; }
    MessageLine* status() const { return m_status; }
    CameraScanner* scanner() const { return m_scanner; }
    bool isBusy() const { return m_busy; }
    // The code offered for a new product; empty when none.
    QString offeredCode() const { return m_offered; }
    QWidget* createForm() const { return m_createForm; }
    QLineEdit* newName() const { return m_newName; }
    QLineEdit* newPrice() const { return m_newPrice; }
    QLineEdit* newCategory() const { return m_newCategory; }
    QPushButton* createButton() const { return m_create; }
    QJsonObject lastProduct() const { return m_last; }

    // Looks the code up (nothing for a blank code or while a look-up runs).
    void lookup(const QString& code);
    void createProduct();
    void openCamera();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCreateForm();
    QWidget* buildDetails();
    void found(const QJsonObject& item, const QString& code);
    void offer(const QString& code);
    void showDetails();
    void setBusy(bool busy);
    void setCreating(bool creating);

    InvoiceStore* m_store;
    QString m_kind;
    QLineEdit* m_field = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_camera = nullptr;
    MessageLine* m_status = nullptr;
    QWidget* m_details = nullptr;
    QGridLayout* m_detailGrid = nullptr;
    QWidget* m_createForm = nullptr;
    QLabel* m_createTitle = nullptr;
    QLineEdit* m_newName = nullptr;
    QLineEdit* m_newPrice = nullptr;
    QLineEdit* m_newCategory = nullptr;
    QPushButton* m_create = nullptr;
    QPointer<CameraScanner> m_scanner;
    QJsonObject m_last;
    QString m_offered;
    bool m_busy = false;
    bool m_creating = false;
};

} // namespace qv
