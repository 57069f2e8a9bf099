#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

namespace qv {

// A layer that covers its host widget with a dimmed backdrop (rgba 18, 25, 45 at 34 %) and carries
// one panel. A click on the backdrop itself or Escape asks it to close (dismiss()); while busy nothing
// closes it. Opening focuses the preferred field, else the first field of the panel; closing gives
// the focus back to the control that had it before (the one that opened it). Subclasses place the
// panel in layoutPanel().
class Overlay : public QWidget {
    Q_OBJECT
public:
    explicit Overlay(QWidget* host);

    static QColor backdropColor();
    static inline const QString kDiscardQuestion = QStringLiteral("Discard the changes?");

    QWidget* panel() const { return m_panel; }
    bool isOpen() const { return isVisible(); }
    bool isBusy() const { return m_busy; }

    virtual void open();
    // Closes unless busy; returns whether it closed. For the program's own closing (after a save):
    // it never asks.
    bool requestClose();
    // Closing as the user asks for it (Escape, the backdrop, a close or cancel button): with unsaved
    // changes it first asks "Discard the changes?" ("No" by default) and closes only on "Yes".
    void dismiss();

    // Whether the panel holds edits that closing would throw away; by default what the check set
    // here says (none without one).
    virtual bool hasUnsavedChanges() const;
    void setUnsavedCheck(std::function<bool()> check) { m_unsavedCheck = std::move(check); }
    // The field focused on opening instead of the panel's first one (a view's choice, such as the
    // barcode field of a barcode bill); null for the first one.
    void setPreferredFocus(QWidget* widget) { m_preferredFocus = widget; }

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
    bool m_asking = false;
    QPointer<QWidget> m_returnFocus;
    QPointer<QWidget> m_preferredFocus;
    std::function<bool()> m_unsavedCheck;
};

} // namespace qv
