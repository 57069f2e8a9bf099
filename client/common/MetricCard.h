#pragma once
#include <QColor>
#include <QFrame>

class QLabel;

namespace qv {

// A figure card: a small label over a large value, with a coloured left edge by tone.
class MetricCard : public QFrame {
    Q_OBJECT
public:
    enum class Tone { Blue, Amber, Red, Green, Neutral };

    explicit MetricCard(const QString& label, const QString& value = QString(), Tone tone = Tone::Blue,
                        QWidget* parent = nullptr);

    static QColor edgeColor(Tone tone); // #2563eb, #d97706, #dc2626, #16a34a, #94a3b8

    void setLabel(const QString& label);
    void setValue(const QString& value);
    void setHint(const QString& hint); // an optional muted line under the value
    void setTone(Tone tone);
    QString value() const;
    Tone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
    QLabel* m_label = nullptr;
    QLabel* m_value = nullptr;
    QLabel* m_hint = nullptr;
};

} // namespace qv
