#pragma once
#include "common/RecordTable.h"
#include "settings/SettingsPage.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace qv {

class SideDrawer;

// A settings page listing records of which one may be the default (bank accounts, signatures): the
// header with its add button, the page's message line, a table whose first column is the default
// choice and whose last holds "Edit" and "Delete", and the drawer with the form. The drawer's
// save messages show in the drawer. The list is fetched on opening and after every successful
// save, default change or deletion.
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
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    std::optional<qint64> deletingId() const { return m_deleting; }
    int defaultColumn() const { return 0; }
    int actionsColumn() const { return m_table->model()->columnCount() - 1; }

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
    void setup(const Texts& texts, const Operations& ops, const QList<TableColumn>& columns);
    QVBoxLayout* drawerBody() const;

    virtual void clearForm(bool isDefault) = 0;
    virtual void fillForm(const QJsonObject& record) = 0;
    virtual QJsonObject formBody() const = 0;
    // A reason not to send the form, shown in the drawer; empty to send.
    virtual QString checkForm() const { return {}; }
    virtual QString deleteQuestion(const QJsonObject& record) const = 0;

private:
    void buildHeader(const Texts& texts);
    void buildTable(const QList<TableColumn>& columns);
    void runAction(const QString& key, int row);
    void deleteRecord(const QJsonObject& record);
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
    RecordTable* m_table = nullptr;
    SideDrawer* m_drawer = nullptr;
};

} // namespace qv
