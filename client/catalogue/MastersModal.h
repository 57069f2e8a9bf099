#pragma once
#include "common/ModalDialog.h"

#include <QJsonArray>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

// One master list of names ("categories" or "brands") in a dialog: the entries in the order the
// service gives them, a field to add one, and per entry "Edit" (rename in place) and "Delete".
// Emits changed() after every successful add, rename or delete, once the list is read again.
class MastersModal : public ModalDialog {
    Q_OBJECT
public:
    MastersModal(const QString& resource, const QString& title, QWidget* host);

    QString resource() const { return m_resource; }
    const QJsonArray& entries() const { return m_entries; }
    bool isLoading() const { return m_loading; }
    bool isWorking() const { return m_working; }
    std::optional<qint64> editingId() const { return m_editing; }
    QString errorText() const;
    QString noteText() const; // "Loading...", the empty-list line, or empty

    QLineEdit* newNameField() const { return m_newName; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* closeTextButton() const { return m_closeText; }
    QLineEdit* renameField() const { return m_renameField; }
    // The buttons of the entry rows: by entry id, "Edit"/"Delete" or "Save"/"Cancel" while renamed.
    QPushButton* rowButton(qint64 id, const QString& text) const;

public Q_SLOTS:
    void reload();
    void add();
    void startRename(qint64 id);
    void saveRename();
    void cancelRename();
    void askDelete(qint64 id);

Q_SIGNALS:
    void changed();

protected:
    void layoutPanel() override;

private:
    void showEntries();
    QWidget* entryRow(const QJsonObject& entry);
    void setWorking(bool working);
    void setError(const QString& text);
    void afterChange();

    QString m_resource;
    QJsonArray m_entries;
    bool m_loading = false;
    bool m_loadFailed = false;
    bool m_working = false;
    std::optional<qint64> m_editing;
    QString m_renameText;
    QLineEdit* m_newName = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_closeText = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLineEdit* m_renameField = nullptr;
};

} // namespace qv
