#pragma once
#include <QPointer>
#include <QWidget>

namespace qv {

// A layer that covers its host widget with a dimmed backdrop (rgba 18, 25, 45 at 34 %) and carries
// one panel. A click on the backdrop itself or Escape asks it to close; while busy nothing closes it.
// Opening focuses the first field of the panel; closing gives the focus back to the control that
// had it before (the one that opened it). Subclasses place the panel in layoutPanel().
class Overlay : public QWidget {
    Q_OBJECT
public:
    explicit Overlay(QWidget* host);

    static QColor backdropColor();

    QWidget* panel() const { return m_panel; }
    bool isOpen() const { return isVisible(); }
    bool isBusy() const { return m_busy; }

    virtual void open();
    // Closes unless busy; returns whether it closed.
    bool requestClose();

Q_SIGNALS:
    void closed();

protected:
    void setBusyState(bool busy) { m_busy = busy; }
    virtual void layoutPanel() = 0;
    // The widget focused on opening; the first input of the panel unless overridden.
    virtual QWidget* initialFocus() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_panel = nullptr;
    bool m_busy = false;
    bool m_pressOnBackdrop = false;
    QPointer<QWidget> m_returnFocus;
};

} // namespace qv
