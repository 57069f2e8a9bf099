#pragma once
#include <QFrame>
#include <QJsonObject>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qv {

// One item in the products list. The catalogue row shows the SKU and name, quantity, selling and
// purchase price with "Edit", "Clone" and "•••"; the stock row shows the name, quantity, stock
// status, prices, the last change with "+ Stock In", "- Stock Out" and "•••".
class ProductRow : public QFrame {
    Q_OBJECT
public:
    enum class View { Catalogue, Stock };

    ProductRow(const QJsonObject& item, View view, int position, QWidget* parent = nullptr);

    const QJsonObject& item() const { return m_item; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* quantityLabel() const { return m_quantity; }
    QLabel* statusPill() const { return m_status; }
    QLabel* sellingLabel() const { return m_selling; }
    QLabel* sellingCaption() const { return m_sellingCaption; }
    QLabel* purchaseLabel() const { return m_purchase; }
    QLabel* purchaseCaption() const { return m_purchaseCaption; }
    QLabel* updatedLabel() const { return m_updated; }
    QList<QLabel*> previewLabels() const { return m_preview; }
    QPushButton* firstButton() const { return m_first; }   // "Edit" / "+ Stock In"
    QPushButton* secondButton() const { return m_second; } // "Clone" / "- Stock Out"
    QPushButton* menuButton() const { return m_more; }
    void setMenuOpen(bool open);
    void setBusy(bool busy); // disables the stock buttons

    // Header cells of a view, in the widths its rows use.
    static QWidget* header(View view, QWidget* parent);

Q_SIGNALS:
    void firstClicked();
    void secondClicked();
    void menuRequested();

private:
    static void placeCells(QHBoxLayout* layout, const QList<QWidget*>& cells, View view);
    QWidget* buildCatalogueName();
    QWidget* buildStockName(int position);
    QWidget* buildQuantity(bool withUnit);
    QWidget* buildPrice(const char* field, QLabel** value, QLabel** caption, const QString& captionText);
    QWidget* buildActions(const QString& first, const QString& second);
    void addPreview(QLayout* layout, QWidget* parent);

    QJsonObject m_item;
    View m_view;
    QLabel* m_name = nullptr;
    QLabel* m_quantity = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_selling = nullptr;
    QLabel* m_sellingCaption = nullptr;
    QLabel* m_purchase = nullptr;
    QLabel* m_purchaseCaption = nullptr;
    QLabel* m_updated = nullptr;
    QList<QLabel*> m_preview;
    QPushButton* m_first = nullptr;
    QPushButton* m_second = nullptr;
    QPushButton* m_more = nullptr;
};

} // namespace qv
