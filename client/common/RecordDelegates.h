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

    // The cell's main text as it is drawn in option.rect (cut to "…" where the cell cuts it).
    virtual QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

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

// A round badge drawn in a cell: initials on a colour, a tick.
struct CellBadge {
    QString text;
    QColor ground;
    QColor ink;
    int diameter = 0; // 0: none
};

// A cell of lines, like a small card: a round badge before them (BadgeRole, a CellBadge), the main
// line (the display role, in bold and the foreground role's colour) with a muted word after it
// (SuffixRole) and a badge after that (MarkRole), and small muted lines under it (LinesRole). A
// main line too long for the cell ends in "…" (its tool tip shows it whole), or wraps.
class LinesDelegate : public RecordDelegate {
    Q_OBJECT
public:
    enum Role {
        LinesRole = Qt::UserRole + 40, // QStringList
        SuffixRole,                    // QString
        BadgeRole,                     // CellBadge
        MarkRole,                      // CellBadge
    };
    enum class MainLine { Elide, Wrap };

    explicit LinesDelegate(MainLine main = MainLine::Elide, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The small font of the lines under the main one.
    static QFont smallFont(QFont font);

protected:
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout {
        QRect badge;
        QRect main;
        QString mainText;
        QRect suffix;
        QRect mark;
        QList<QRect> lines;
        int height = 0;
    };
    Layout layout(const QStyleOptionViewItem& option, const QModelIndex& index, int width) const;

    MainLine m_main;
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
    // A dot in the text's colour before the text, for the records it names.
    void setDot(std::function<bool(const QJsonObject& record)> dot) { m_dot = std::move(dot); }

protected:
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ColorsOf m_colors;
    std::function<bool(const QJsonObject&)> m_dot;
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
    QString variant;  // "", "secondary", "danger", or "menu" (the row menu's "•••", at the cell's end)
    QString busyText; // shown, disabled, while the action runs for the row ("Deleting...")
};

// Buttons drawn in a cell, one per action, side by side or stacked where the cell is too narrow; a
// "menu" button stands apart at the cell's end. A click raises triggered(key).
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
    // Where the buttons stand in the cell: at its start (the default) or its end (Qt::AlignRight).
    void setAlignment(Qt::Alignment align) { m_align = align; }
    // Whether the row's button of `key` is shown and takes clicks.
    bool isEnabled(const QModelIndex& index, const QString& key) const;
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
    Qt::Alignment m_align = Qt::AlignLeft;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::CellBadge)
