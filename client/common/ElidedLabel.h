#pragma once
#include <QLabel>

namespace qv {

// One line of plain text that ends in "…" when its room is too narrow, the whole text then in its
// tooltip. It asks for no width of its own: the layout gives it what the row leaves.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }
    bool isElided() const { return text() != m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QString m_full;
};

} // namespace qv
