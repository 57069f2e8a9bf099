/*
 * Runs a settings page that lists records in a table and edits them in a side drawer. A subclass
 * hands its texts, service operations and columns to setup() and supplies the form through
 * overrides such as fillForm() and formBody(). Table rows are indexes into m_records, and
 * m_editing tells save() whether to update a record or create one. A successful save, deletion or
 * change of default is followed by load(), so the table takes its state from the service and is
 * not patched here.
 */
#include "settings/RecordListPage.h"

#include "common/ButtonText.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/RecordDelegates.h"
#include "common/SideDrawer.h"
#include "service/ApiError.h"
#include "settings/ProfileSettingsShell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {
// A record without a numeric id gives 0.
qint64 idOf(const QJsonObject& record) { return record.value(QLatin1String("id")).toInteger(); }
bool isDefault(const QJsonObject& record) { return record.value(QLatin1String("isDefault")).toBool(); }
} // namespace

// Leaves the page without header, table and drawer. setup() makes them, and the other methods use
// them without a check, so it has to run first.
RecordListPage::RecordListPage(AuthStore* auth, const QString& sectionKey, QWidget* parent)
    : SettingsPage(auth, sectionKey, parent)
{
}

// To be called once, as a second call would add another header, table and drawer. The texts are
// stored first because buildTable() reads them from m_texts.
void RecordListPage::setup(const Texts& texts, const Operations& ops, const QList<TableColumn>& columns)
{
    m_texts = texts;
    m_ops = ops;
    buildHeader(texts);
    addMessageLine();
    buildTable(columns);

    m_drawer = new SideDrawer(frame()->overlayHost());
    m_drawer->setSaveText(QStringLiteral("Save & Update"));
    connect(m_drawer, &SideDrawer::saveRequested, this, &RecordListPage::save);
    load();
}

void RecordListPage::buildHeader(const Texts& texts)
{
    QWidget* page = column()->parentWidget();
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new QLabel(texts.title, page);
    title->setProperty("role", "heading");
    title->setWordWrap(true);
    titles->addWidget(title);
    if (!texts.subtitle.isEmpty()) {
        auto* sub = new QLabel(texts.subtitle, page);
        sub->setProperty("role", "muted");
        sub->setWordWrap(true);
        titles->addWidget(sub);
    }
    header->addLayout(titles, 1);
    m_add = new QPushButton(texts.addButton, page);
    m_add->setProperty("variant", "primary");
    connect(m_add, &QPushButton::clicked, this, &RecordListPage::openNew);
    header->addWidget(m_add, 0, Qt::AlignTop);
    column()->addLayout(header);
}

// Puts the choice column before the subclass's columns and the actions after them. With one column
// passed in, the indexes are 0, 1 and 2, as in BanksPage::Column; defaultColumn() and
// actionsColumn() must agree with this order.
void RecordListPage::buildTable(const QList<TableColumn>& columns)
{
    m_table = new RecordTable(column()->parentWidget());
    QList<TableColumn> all;
    TableColumn choice{QStringLiteral("Set as Default"), QString(), {}, Qt::AlignCenter, 130};
    // The cell shows no text; the default flag is handed out under RawValueRole.
    choice.value = [](const QJsonObject& r, int role) -> QVariant {
        if (role == RecordTableModel::RawValueRole)
            return isDefault(r);
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    };
    all << choice << columns;
    all << TableColumn{QStringLiteral("Actions"), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 210};
    m_table->setColumns(all);
    m_table->setEmptyText(m_texts.empty);
    m_table->model()->setRowBackground([](const QJsonObject& r) { return isDefault(r) ? QColor(0xee, 0xf4, 0xff) : QColor(); });
    m_table->setColumnDelegate(defaultColumn(), new ChoiceDelegate(QStringLiteral("default")));
    ActionsDelegate* actions = m_table->setActions(actionsColumn(),
        {RowAction{QStringLiteral("edit"), QStringLiteral("Edit"), QString(), QString()},
         RowAction{QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("danger"), QStringLiteral("Deleting...")}});
    // Marks the delete action as busy for the one record whose id is in m_deleting, so the mark
    // follows the record and not the row number.
    actions->setBusyTest([this](const QJsonObject& r, const QString& key) {
        return key == QLatin1String("delete") && m_deleting && *m_deleting == idOf(r);
    });
    m_table->view()->setAccessibleName(m_texts.title);
    connect(m_table, &RecordTable::actionTriggered, this, &RecordListPage::runAction);
    connect(m_table, &RecordTable::rowActivated, this, &RecordListPage::openEdit);
    column()->addWidget(m_table, 1);
}

// Null is dereferenced if this is called before setup(), so a subclass adds its fields after it.
QVBoxLayout* RecordListPage::drawerBody() const { return m_drawer->bodyLayout(); }

// The keys are those given to the delegates in buildTable(); an unknown key does nothing.
void RecordListPage::runAction(const QString& key, int row)
{
    if (key == QLatin1String("edit"))
        openEdit(row);
    else if (key == QLatin1String("delete"))
        remove(row);
    else if (key == QLatin1String("default"))
        makeDefault(row);
}

void RecordListPage::setLoading(bool loading)
{
    m_loading = loading;
    m_table->setLoading(loading, m_texts.loading);
}

void RecordListPage::setSaving(bool saving)
{
    m_saving = saving;
    m_drawer->setSaving(saving);
}

void RecordListPage::load()
{
    setLoading(true);
    setErrorText(QString());
    m_ops.list()
        .then(this,
              [this](const QJsonObject& answer) {
                  // The records and the table are replaced together, which keeps row numbers valid
                  // for both. An answer without the list field counts as an empty list.
                  m_records = answer.value(m_ops.listField).toArray();
                  m_table->setRecords(m_records);
                  setLoading(false);
              })
        .onFailed(this, [this](const ApiError& e) {
            setLoading(false);
            m_table->setLoadFailed();
            setErrorText(e.message());
        });
}

void RecordListPage::openNew()
{
    // With no records in the list, the form is told that the new one is to be the default.
    clearForm(m_records.isEmpty());
    m_editing.reset();
    setSuccessText(QString());
    m_drawer->setTitle(m_texts.newTitle);
    m_drawer->open();
}

void RecordListPage::openEdit(int row)
{
    // With three records, rows 0 to 2 pass; -1 and 3 are ignored.
    if (row < 0 || row >= m_records.size())
        return;
    const QJsonObject record = m_records.at(row).toObject();
    fillForm(record);
    m_editing = idOf(record);
    setSuccessText(QString());
    m_drawer->setTitle(m_texts.editTitle);
    m_drawer->open();
}

void RecordListPage::save()
{
    if (m_saving)
        return;
    setErrorText(QString());
    setSuccessText(QString());
    m_drawer->messageLine()->clear();
    // The subclass's check comes before the saving state is set, so a refused form stays editable
    // and no request is made.
    const QString refusal = checkForm();
    if (!refusal.isEmpty()) {
        m_drawer->showError(refusal);
        return;
    }
    setSaving(true);
    const QJsonObject body = formBody();
    // Decided when the request is sent: an id left by openEdit() means an update, while openNew()
    // has cleared it.
    QFuture<QJsonObject> request = m_editing ? m_ops.update(*m_editing, body) : m_ops.create(body);
    request
        .then(this,
              [this](const QJsonObject&) {
                  setSaving(false);
                  m_drawer->requestClose();
                  setSuccessText(m_texts.saved);
                  load();
              })
        .onFailed(this, [this](const ApiError& e) {
            // The error goes to the drawer, which is not closed here, so the user can correct the
            // form and save again.
            m_drawer->showError(e.message());
            setSaving(false);
        });
}

// Nothing is changed locally, so the former default stays marked until the reload is answered.
void RecordListPage::makeDefault(int row)
{
    if (row < 0 || row >= m_records.size())
        return;
    setErrorText(QString());
    setSuccessText(QString());
    m_ops.setDefault(idOf(m_records.at(row).toObject()))
        .then(this, [this](const QJsonObject&) { load(); })
        .onFailed(this, [this](const ApiError& e) { setErrorText(e.message()); });
}

void RecordListPage::remove(int row)
{
    if (row < 0 || row >= m_records.size())
        return;
    const QJsonObject record = m_records.at(row).toObject();
    // The record is captured by value because a load may replace m_records while the question is
    // open, and the row could then mean another record.
    confirmAction(this, deleteQuestion(record), [this, record] { deleteRecord(record); });
}

void RecordListPage::deleteRecord(const QJsonObject& record)
{
    // Set before refresh(), so that the busy test already matches this record when the table is
    // redrawn.
    m_deleting = idOf(record);
    setErrorText(QString());
    setSuccessText(QString());
    m_table->refresh();
    m_ops.remove(*m_deleting)
        .then(this,
              [this](const QJsonObject&) {
                  // Cleared before the reload, so the busy mark does not outlast the request. The
                  // failure branch does not reload and has to call refresh() itself.
                  m_deleting.reset();
                  load();
              })
        .onFailed(this, [this](const ApiError& e) {
            m_deleting.reset();
            m_table->refresh();
            setErrorText(e.message());
        });
}

} // namespace qv
