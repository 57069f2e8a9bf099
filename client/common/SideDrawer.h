#pragma once
#include "common/Overlay.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

class FormController;
class MessageLine;

// A panel of the host's full height at its right edge, up to maxPanelWidth() wide (the whole width
// in a narrower host). Top bar: "x", the title and the save button; foot: the save button again and
// "Cancel", with the message line of the drawer's form beside them. While saving both save buttons
// read "Saving..." and nothing closes the drawer. Enter in a one-line field of the body saves.
// It opens scrolled to the top. Anything the user edits in the body after opening counts as unsaved:
// "x", "Cancel", Escape and the backdrop ask before throwing it away (see Overlay::dismiss); the
// view's own close after a successful save (requestClose) does not ask.
class SideDrawer : public Overlay {
    Q_OBJECT
public:
    explicit SideDrawer(QWidget* host, int maxPanelWidth = 860);

    void setTitle(const QString& title);
    QString title() const;
    void setSaveText(const QString& text); // "Save & Update" unless told
    void setSaving(bool saving);
    bool isSaving() const { return isBusy(); }

    int maxPanelWidth() const { return m_maxWidth; }

    QVBoxLayout* bodyLayout() const { return m_body; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* topSaveButton() const { return m_topSave; }
    QPushButton* footSaveButton() const { return m_footSave; }
    QPushButton* cancelButton() const { return m_cancel; }
    FormController* form() const { return m_form; }
    MessageLine* messageLine() const { return m_message; }
    // Shows a message of the drawer's save, next to its buttons.
    void showError(const QString& text);
    QString errorText() const;

    void open() override;
    bool hasUnsavedChanges() const override;
    // For edits the form does not see (a picture chosen, a row added by a button).
    void markEdited() { m_edited = true; }

Q_SIGNALS:
    void saveRequested();

protected:
    void layoutPanel() override;

private:
    QFrame* buildTop();
    QFrame* buildFoot();

    int m_maxWidth;
    QString m_saveText;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_topSave = nullptr;
    QPushButton* m_footSave = nullptr;
    QPushButton* m_cancel = nullptr;
    QVBoxLayout* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_bodyWidget = nullptr;
    MessageLine* m_message = nullptr;
    FormController* m_form = nullptr;
    bool m_edited = false;
};

} // namespace qv
