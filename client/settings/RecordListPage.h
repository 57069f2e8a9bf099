#pragma once
#include "common/RecordTable.h"
#include "settings/SettingsPage.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv {

class SideDrawer;

// A settings page listing records of which one may be the default (bank accounts, signatures): the
// header with its add button, the error, success and loading lines, a table whose first column is
// the default radio button and whose last holds "Edit" and "Delete", and the drawer with the form.
// The list is fetched on opening and after every successful save, default change or deletion.
class RecordListPage : public SettingsPage {
    Q_OBJECT
public:
    struct Operations {
        std::function<QFuture<QJsonObject>()> list;
        QString listField; // "banks", "signatures"
        std::function<QFuture<QJsonObject>(const QJsonObject&)> create;
        std::function<QFuture<QJsonObject>(qint64, const QJsonObject&)> update;
        std::function<QFuture<QJsonObject>(qint64)> setDefault;
        std::function<QFuture<QJsonObject>(qint64)> remove;
    };
    struct Texts {
        QString title, subtitle, addButton, loading, empty, editTitle, newTitle, saved;
    };

    const QJsonArray& records() const { return m_records; }
    RecordTable* table() const { return m_table; }
    SideDrawer* drawer() const { return m_drawer; }
    QPushButton* addButton() const { return m_add; }
    QLabel* loadingLine() const { return m_loadingLine; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    // The id of the record in the drawer; none for a new one.
    std::optional<qint64> editingId() const { return m_editing; }
    std::optional<qint64> deletingId() const { return m_deleting; }

public Q_SLOTS:
    void load();
    void openNew();
    void openEdit(int row);
    void save();
    void makeDefault(int row);
    void remove(int row);

protected:
    RecordListPage(AuthStore* auth, const QString& sectionKey, QWidget* parent);
    // Builds the page; `columns` lie between the default column and the actions column.
    void setup(const Texts& texts, const Operations& ops, const QList<TableColumn>& columns,
               const QHash<int, RecordTable::CellFactory>& cellWidgets);
    QVBoxLayout* drawerBody() const;

    virtual void clearForm(bool isDefault) = 0;
    virtual void fillForm(const QJsonObject& record) = 0;
    virtual QJsonObject formBody() const = 0;
    // A reason not to send the form, shown as the error; empty to send.
    virtual QString checkForm() const { return {}; }
    virtual QString deleteQuestion(const QJsonObject& record) const = 0;

private:
    QWidget* actionsCell(const QJsonObject& record, int row, QWidget* parent);
    QWidget* defaultCell(const QJsonObject& record, int row, QWidget* parent);
    void setLoading(bool loading);
    void setSaving(bool saving);

    Texts m_texts;
    Operations m_ops;
    QJsonArray m_records;
    bool m_loading = false;
    bool m_saving = false;
    std::optional<qint64> m_editing;
    std::optional<qint64> m_deleting;
    QPushButton* m_add = nullptr;
    QLabel* m_loadingLine = nullptr;
    RecordTable* m_table = nullptr;
    QButtonGroup* m_defaults = nullptr;
    SideDrawer* m_drawer = nullptr;
};

} // namespace qv
