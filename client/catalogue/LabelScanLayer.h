#pragma once
#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace qv {

class ModalDialog;

// Shows a label or scanner dialog the way the program's modals look: the dialog becomes a layer over
// its owner's window (following its size) holding a ModalDialog panel over the dimmed backdrop. The
// layer is removed with its owner. Without an owner the dialog is a window of its own.
class DialogLayer : public QObject {
    Q_OBJECT
public:
    DialogLayer(QDialog* dialog, QWidget* owner, int panelWidth);

    ModalDialog* modal() const { return m_modal; }
    // Fits the panel again after its content changed height.
    void refit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cover();

    QDialog* m_dialog;
    QPointer<QWidget> m_window;
    ModalDialog* m_modal;
};

} // namespace qv
