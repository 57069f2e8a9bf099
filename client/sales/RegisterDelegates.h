#pragma once
#include "common/RecordDelegates.h"

namespace qv {

// The register's cells: a main line over a small muted line (the sub-text role), and the status pill
// over its line. Both measure the same two-line height, so a long register can use uniform rows.
// A line too long for its cell ends in "…", and the cell's tool tip shows both lines whole.
class TwoLineDelegate : public RecordDelegate {
    Q_OBJECT
public:
    static constexpr int SubTextRole = Qt::UserRole + 20;
    // True when the sub line must be read whole: the width asked for then holds it too.
    static constexpr int FitSubTextRole = Qt::UserRole + 21;

    explicit TwoLineDelegate(bool strong = false, QObject* parent = nullptr);
    // The width asked for is the main line's, in the font it is drawn in (and the sub line's, when
    // FitSubTextRole is true).
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Both lines, one under the other, when either is cut in a cell of option.rect; else empty.
    QString cutText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The rectangle of the main line within the cell.
    QRect mainLine(const QStyleOptionViewItem& option) const;
    QRect subLine(const QStyleOptionViewItem& option) const;
    void paintSubLine(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    QFont mainFont(const QFont& base) const;

    bool m_strong;
};

// The display role is the status; the pill takes the status colours.
class StatusPillDelegate : public TwoLineDelegate {
    Q_OBJECT
public:
    using TwoLineDelegate::TwoLineDelegate;

protected:
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace qv
