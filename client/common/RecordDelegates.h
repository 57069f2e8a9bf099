#pragma once
#include <QCache>
#include <QColor>
#include <QImage>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

class QJsonObject;

namespace qv {

// The base of the record tables' cell painters: paints the row's ground (the model's background
// role, which style-sheet item rules would cover) and the item panel, then the cell. A click on
// something the cell draws raises triggered().
class RecordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void triggered(const QString& key, const QModelIndex& index);

protected:
    void paintGround(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Draws the cell's own content over the ground; by default the item as Qt draws it.
    virtual void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

// A cell showing rich text (the display role as HTML), wrapped to the column's width.
class RichTextDelegate : public RecordDelegate {
    Q_OBJECT
public:
    using RecordDelegate::RecordDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A cell showing its text (the display role) in a rounded pill, coloured by the tone the function
// gives for the row's record (a Pill::Tone), or by the ground and text colours it gives.
class PillDelegate : public RecordDelegate {
    Q_OBJECT
public:
    using ToneOf = std::function<int(const QJsonObject& record)>;
    using ColorsOf = std::function<std::pair<QColor, QColor>(const QJsonObject& record)>;
    explicit PillDelegate(ToneOf tone, QObject* parent = nullptr);
    explicit PillDelegate(ColorsOf colors, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ColorsOf m_colors;
};

// A cell showing an image (the raw value: a data URL) scaled into a white framed box.
class ImageDelegate : public RecordDelegate {
    Q_OBJECT
public:
    ImageDelegate(QSize box, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static constexpr int kMargin = 8;

protected:
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QImage image(const QString& dataUrl) const;

    QSize m_box;
    mutable QCache<QString, QImage> m_images{64};
};

// A radio button per row, checked when the raw value is true; a click on an unchecked one raises
// triggered(key).
class ChoiceDelegate : public RecordDelegate {
    Q_OBJECT
public:
    ChoiceDelegate(const QString& key, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    static QRect indicatorRect(const QRect& cell);

protected:
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString m_key;
};

// A button drawn in a cell.
struct RowAction {
    QString key;      // "edit", "delete" …
    QString text;     // "Edit"
    QString variant;  // "" or "danger"
    QString busyText; // shown, disabled, while the action runs for the row ("Deleting...")
};

// Buttons drawn in a cell, one per action; a click raises triggered(key).
class ActionsDelegate : public RecordDelegate {
    Q_OBJECT
public:
    using BusyTest = std::function<bool(const QJsonObject& record, const QString& key)>;

    ActionsDelegate(const QList<RowAction>& actions, QObject* parent = nullptr);

    void setBusyTest(BusyTest busy) { m_busy = std::move(busy); }
    // Per-row texts (an empty one leaves the button out for that row) and buttons shown but not
    // clickable (drawn as busy, with their own text).
    using TextOf = std::function<QString(const QJsonObject& record, const RowAction& action)>;
    void setTextOf(TextOf textOf) { m_textOf = std::move(textOf); }
    void setDisabledTest(BusyTest disabled) { m_disabled = std::move(disabled); }
    const QList<RowAction>& actions() const { return m_actions; }
    // The button of `key` within a cell, or an empty rectangle.
    QRect buttonRect(const QRect& cell, const QModelIndex& index, const QString& key, const QFont& font) const;

    // The pointer over a cell (an invalid index: outside every cell) for the hover look.
    void hoverAt(const QModelIndex& index, const QRect& cell, const QPoint& pos, const QFont& font);
    bool isHovering() const { return !m_hoverKey.isEmpty(); }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Button {
        const RowAction* action;
        QString text;
        bool busy;
        QRect rect;
    };
    QList<Button> buttons(const QRect& cell, const QModelIndex& index, const QFont& font) const;
    void setHover(const QModelIndex& index, const QString& key);

    QList<RowAction> m_actions;
    BusyTest m_busy;
    BusyTest m_disabled;
    TextOf m_textOf;
    QPersistentModelIndex m_hoverIndex;
    QString m_hoverKey;
};

} // namespace qv
