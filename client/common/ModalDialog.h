#pragma once
#include "common/Overlay.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv {

// A card centred over the dimmed backdrop with a title and a close button "x"; closed by "x", the
// backdrop or Escape unless busy.
class ModalDialog : public Overlay {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* host, int maxPanelWidth = 720);

    void setTitle(const QString& title);
    void setBusy(bool busy);
    QVBoxLayout* bodyLayout() const { return m_body; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void layoutPanel() override;

private:
    int m_maxWidth;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QVBoxLayout* m_body = nullptr;
};

// Asks a yes/no question (the fixed text naming the record); true only for "Yes".
bool confirmAction(QWidget* parent, const QString& question);

} // namespace qv
