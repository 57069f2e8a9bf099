#pragma once
#include "service/ItemsApi.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QVBoxLayout;

namespace qv {

class ImageChooser;
class TextArea;

// The item form of the products drawer: the basic details, prices and tax, codes, the picture,
// custom fields and the opening stock. Typed numbers go out as numbers, an emptied number field as
// "", and a field filled from a record and left alone as the text it was filled with.
class ProductForm : public QWidget {
    Q_OBJECT
public:
    explicit ProductForm(QWidget* parent = nullptr);

    void reset();
    // Fills every field from a whole record; `nameSuffix` is appended to the name (" Copy" for a clone).
    void fill(const items::Item& item, const QString& nameSuffix = QString());
    // The 29 fields as the form holds them; `sku` replaces the SKU field's text.
    QJsonObject body(const QString& sku) const;

    void setHeading(const QString& heading);
    void setCategoryNames(const QStringList& names);
    void setBrandNames(const QStringList& names);

    // One-line fields by their JSON name (productName, sku, brand, sellingPrice, discount, primaryUnit,
    // wholesalePrice, hsnSac, purchasePrice, barcode, category, cess, openingQuantity,
    // openingPurchasePrice, openingStockValue, reorderLevel, maximumStock).
    QLineEdit* field(const QString& name) const { return m_fields.value(name); }
    // Drop-downs by JSON name (sellingPriceTaxMode, purchasePriceTaxMode, taxRate, discountType, status).
    QComboBox* choice(const QString& name) const { return m_choices.value(name); }
    // The three switches (showOnlineDiscount, inventoryTracking, lowStockAlert).
    QCheckBox* flag(const QString& name) const { return m_flags.value(name); }
    QPushButton* productChip() const { return m_product; }
    QPushButton* serviceChip() const { return m_service; }
    QLabel* heading() const { return m_heading; }
    QLabel* gstChip() const { return m_gstChip; }
    TextArea* description() const { return m_description; }
    ImageChooser* image() const { return m_image; }
    QCompleter* categoryCompleter() const { return m_categoryCompleter; }
    QCompleter* brandCompleter() const { return m_brandCompleter; }
    QPushButton* customToggle() const { return m_customToggle; }
    QPushButton* addFieldButton() const { return m_addField; }
    QPushButton* autoBarcodeButton() const { return m_autoBarcode; }
    bool customFieldsOpen() const { return m_customOpen; }
    void setCustomFieldsOpen(bool open);
    // The rows of the custom fields section: name and value fields, and the row's "Remove".
    struct CustomRow {
        QWidget* row;
        QLineEdit* label;
        QLineEdit* value;
        QPushButton* remove;
    };
    const QList<CustomRow>& customRows() const { return m_customRows; }
    void addCustomRow(const QString& label = QString(), const QString& value = QString());

Q_SIGNALS:
    void imageRefused(const QString& message);

private:
    QWidget* buildBasics();
    QWidget* buildCodes();
    QWidget* buildCustomFields();
    QWidget* buildOpeningStock();
    QWidget* buildMoreDetails();
    QLineEdit* addLine(const QString& name, const QString& placeholder, QWidget* parent);
    QLineEdit* addNumber(const QString& name, const QString& placeholder, bool whole, QWidget* parent);
    QComboBox* addChoice(const QString& name, const QList<QPair<QString, QString>>& options, QWidget* parent);
    QWidget* withSide(QWidget* main, QWidget* side, QWidget* parent);
    void setItemType(const QString& type);
    void setTaxRate(const QString& rate);
    void setChoice(const QString& name, const QString& value, const QString& fallback);
    void removeCustomRow(QWidget* row);
    void setCustomFields(const QList<items::CustomField>& fields);
    QJsonArray customFields() const;

    QHash<QString, QLineEdit*> m_fields;
    QSet<QString> m_numbers;
    QSet<QString> m_touched;
    QHash<QString, QComboBox*> m_choices;
    QHash<QString, QCheckBox*> m_flags;
    QString m_itemType;
    QLabel* m_heading = nullptr;
    QPushButton* m_product = nullptr;
    QPushButton* m_service = nullptr;
    QLabel* m_gstChip = nullptr;
    TextArea* m_description = nullptr;
    ImageChooser* m_image = nullptr;
    QStringListModel* m_categoryNames = nullptr;
    QStringListModel* m_brandNames = nullptr;
    QCompleter* m_categoryCompleter = nullptr;
    QCompleter* m_brandCompleter = nullptr;
    QPushButton* m_customToggle = nullptr;
    QPushButton* m_addField = nullptr;
    QPushButton* m_autoBarcode = nullptr;
    QWidget* m_customBody = nullptr;
    QWidget* m_stockFields = nullptr; // the opening stock fields, hidden for a service
    QVBoxLayout* m_customLayout = nullptr;
    QList<CustomRow> m_customRows;
    bool m_customOpen = false;
};

} // namespace qv
