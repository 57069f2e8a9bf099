#pragma once
#include <QPushButton>
#include <QWidget>

// Small pieces of the workspace frame.
namespace qv::shell {

// The caret: the "chevron-up" glyph, turned upside down when `turned`.
class CaretMark : public QWidget {
    Q_OBJECT
public:
    explicit CaretMark(QWidget* parent = nullptr);
    void setTurned(bool turned);
    bool isTurned() const { return m_turned; }
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_turned = false;
    QColor m_color;
};

// A navigation button: glyph, label and optionally the caret at its right edge. Its "active"
// property drives the highlight in the style sheet and the glyph's colour.
class NavButton : public QPushButton {
    Q_OBJECT
public:
    NavButton(const QString& label, const QString& glyph, const QString& kind, bool caret, QWidget* parent);

    QString key; // the key it raises
    // The label as given ("Products & Services"); text() holds it escaped from mnemonics.
    QString label() const { return m_label; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    CaretMark* caret() const { return m_caret; }

private:
    void updateGlyph();
    QString m_label;
    QString m_glyph;
    bool m_active = false;
    CaretMark* m_caret = nullptr;
};

// The compact menu's toggle: a checkable button whose expanded state is exposed to assistive
// technology (QAccessible "expandable" / "expanded").
class MenuToggleButton : public QPushButton {
    Q_OBJECT
public:
    explicit MenuToggleButton(QWidget* parent = nullptr);
};

// The brand for the compact bar: the logo's symbol with a readable "Quorvix" beside it (the logo's
// own caption is unreadable at bar height).
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int height, QWidget* parent = nullptr);
};

// A round badge with the business initials.
class InitialsBadge : public QPushButton {
    Q_OBJECT
public:
    InitialsBadge(int diameter, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::shell
