#include "settings/RecordListPage.h"

#include "common/ButtonText.h"
#include "common/ModalDialog.h"
#include "common/SideDrawer.h"
#include "service/ApiError.h"
#include "settings/ProfileSettingsShell.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {
qint64 idOf(const QJsonObject& record) { return record.value(QLatin1String("id")).toInteger(); }
} // namespace

RecordListPage::RecordListPage(AuthStore* auth, const QString& sectionKey, QWidget* parent)
    : SettingsPage(auth, sectionKey, parent)
{
}

void RecordListPage::setup(const Texts& texts, const Operations& ops, const QList<TableColumn>& columns,
                           const QHash<int, RecordTable::CellFactory>& cellWidgets)
{
    m_texts = texts;
    m_ops = ops;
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
    addMessageLines();
    m_loadingLine = new QLabel(texts.loading, page);
    m_loadingLine->setProperty("role", "info");
    m_loadingLine->hide();
    column()->addWidget(m_loadingLine);

    m_defaults = new QButtonGroup(this);
    m_defaults->setExclusive(true);
    m_table = new RecordTable(page);
    m_table->setRowsFitContent(true);
    QList<TableColumn> all;
    all << TableColumn{QStringLiteral("Set as Default"), QString(), {}, Qt::AlignCenter, 130};
    all << columns;
    all << TableColumn{QStringLiteral("Actions"), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 200};
    m_table->setColumns(all);
    m_table->setEmptyText(texts.empty);
    m_table->model()->setRowBackground([](const QJsonObject& r) {
        return r.value(QLatin1String("isDefault")).toBool() ? QColor(0xee, 0xf4, 0xff) : QColor();
    });
    m_table->setCellWidget(0, [this](const QJsonObject& r, int row, QWidget* p) { return defaultCell(r, row, p); });
    for (auto it = cellWidgets.cbegin(); it != cellWidgets.cend(); ++it)
        m_table->setCellWidget(it.key() + 1, it.value());
    m_table->setCellWidget(int(all.size()) - 1, [this](const QJsonObject& r, int row, QWidget* p) { return actionsCell(r, row, p); });
    column()->addWidget(m_table, 1);

    m_drawer = new SideDrawer(frame()->overlayHost());
    m_drawer->setSaveText(QStringLiteral("Save & Update"));
    connect(m_drawer, &SideDrawer::saveRequested, this, &RecordListPage::save);
    load();
}

QVBoxLayout* RecordListPage::drawerBody() const { return m_drawer->bodyLayout(); }

QWidget* RecordListPage::defaultCell(const QJsonObject& record, int row, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* lay = new QHBoxLayout(cell);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* radio = new QRadioButton(cell);
    radio->setAccessibleName(QStringLiteral("Set as Default"));
    radio->setChecked(record.value(QLatin1String("isDefault")).toBool());
    m_defaults->addButton(radio);
    connect(radio, &QRadioButton::toggled, this, [this, row](bool on) {
        if (on)
            makeDefault(row);
    });
    lay->addWidget(radio, 0, Qt::AlignCenter);
    return cell;
}

QWidget* RecordListPage::actionsCell(const QJsonObject& record, int row, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* lay = new QHBoxLayout(cell);
    lay->setContentsMargins(8, 6, 8, 6);
    lay->setSpacing(8);
    auto* edit = new QPushButton(QStringLiteral("Edit"), cell);
    edit->setObjectName(QStringLiteral("editButton"));
    connect(edit, &QPushButton::clicked, this, [this, row] { openEdit(row); });
    const bool deleting = m_deleting && *m_deleting == idOf(record);
    auto* del = new QPushButton(deleting ? QStringLiteral("Deleting...") : QStringLiteral("Delete"), cell);
    del->setObjectName(QStringLiteral("deleteButton"));
    del->setProperty("variant", "danger");
    del->setEnabled(!deleting);
    connect(del, &QPushButton::clicked, this, [this, row] { remove(row); });
    lay->addWidget(edit);
    lay->addWidget(del);
    lay->addStretch(1);
    return cell;
}

void RecordListPage::setLoading(bool loading)
{
    m_loading = loading;
    m_loadingLine->setVisible(loading);
    m_table->setLoading(loading);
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
                  m_records = answer.value(m_ops.listField).toArray();
                  m_table->setRecords(m_records);
                  setLoading(false);
              })
        .onFailed(this, [this](const ApiError& e) {
            setErrorText(e.message());
            setLoading(false);
        });
}

void RecordListPage::openNew()
{
    clearForm(m_records.isEmpty());
    m_editing.reset();
    setSuccessText(QString());
    m_drawer->setTitle(m_texts.newTitle);
    m_drawer->open();
}

void RecordListPage::openEdit(int row)
{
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
    setSaving(true);
    setErrorText(QString());
    setSuccessText(QString());
    const QString refusal = checkForm();
    if (!refusal.isEmpty()) {
        setErrorText(refusal);
        setSaving(false);
        return;
    }
    const QJsonObject body = formBody();
    QFuture<QJsonObject> request = m_editing ? m_ops.update(*m_editing, body) : m_ops.create(body);
    request
        .then(this,
              [this](const QJsonObject&) {
                  setSaving(false);
                  load();
                  m_drawer->requestClose();
                  setSuccessText(m_texts.saved);
              })
        .onFailed(this, [this](const ApiError& e) {
            setErrorText(e.message());
            setSaving(false);
        });
}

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
    if (!confirmAction(this, deleteQuestion(record)))
        return;
    m_deleting = idOf(record);
    setErrorText(QString());
    setSuccessText(QString());
    if (QWidget* cell = m_table->cellWidget(row, m_table->model()->columnCount() - 1)) {
        if (auto* del = cell->findChild<QPushButton*>(QStringLiteral("deleteButton"))) {
            del->setText(QStringLiteral("Deleting..."));
            del->setEnabled(false);
        }
    }
    m_ops.remove(*m_deleting)
        .then(this,
              [this](const QJsonObject&) {
                  m_deleting.reset();
                  load();
              })
        .onFailed(this, [this](const ApiError& e) {
            m_deleting.reset();
            setErrorText(e.message());
            m_table->setRecords(m_records);
        });
}

} // namespace qv
