#pragma once
#include "common/Overlay.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

// A panel of the host's full height at its right edge, up to maxPanelWidth() wide (the whole width
// in a narrower host). Top bar: "x", the title and the save button; foot: the save button again and
// "Cancel". While saving both save buttons read "Saving..." and nothing closes the drawer.
class SideDrawer : public Overlay {
    Q_OBJECT
public:
    explicit SideDrawer(QWidget* host, int maxPanelWidth = 860);

    void setTitle(const QString& title);
    QString title() const;
    void setSaveText(const QString& text); // "Save & Update" unless told
    void setSaveVisible(bool visible);     // a drawer that only shows
    void setSaving(bool saving);
    bool isSaving() const { return isBusy(); }

    int maxPanelWidth() const { return m_maxWidth; }
    void setMaxPanelWidth(int width);

    QVBoxLayout* bodyLayout() const { return m_body; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* topSaveButton() const { return m_topSave; }
    QPushButton* footSaveButton() const { return m_footSave; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void saveRequested();

protected:
    void layoutPanel() override;

private:
    int m_maxWidth;
    QString m_saveText;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_topSave = nullptr;
    QPushButton* m_footSave = nullptr;
    QPushButton* m_cancel = nullptr;
    QVBoxLayout* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
};

} // namespace qv
