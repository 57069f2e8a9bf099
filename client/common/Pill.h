#pragma once
#include <QColor>
#include <QLabel>

namespace qv {

// A rounded tag. The tones carry the product's status colours; setColors() takes any other pair.
class Pill : public QLabel {
    Q_OBJECT
public:
    enum class Tone {
        Neutral, // #eef2f7 on #475569
        Warning, // yellow #fff1bf, text #7c5700 ("pending", "draft", "not-created")
        Success, // green #e1f7ec, text #0a7a48 ("paid", "generated", "active")
        Danger,  // red #fff1f1, text #b93b3b ("expired", "cancelled")
        Info,    // blue #dbeafe, text #1e40af
    };

    explicit Pill(const QString& text = QString(), Tone tone = Tone::Neutral, QWidget* parent = nullptr);

    static QColor background(Tone tone);
    static QColor foreground(Tone tone);

    void setTone(Tone tone);
    void setColors(const QColor& background, const QColor& foreground);
    void setDot(bool dot); // a small dot in the text colour before the text
    QColor backgroundColor() const { return m_bg; }
    QColor textColor() const { return m_fg; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_bg;
    QColor m_fg;
    bool m_dot = false;
};

} // namespace qv
