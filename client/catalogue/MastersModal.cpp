/*
 * Runs a dialog that lists, adds, renames and deletes the entries of one resource through the
 * masters service calls. User actions and service answers change the member state, and showEntries
 * then rebuilds all rows from it, so no row is updated in place. A change sets the working flag,
 * sends its request and, on success, goes through afterChange, which reads the list from the
 * service again. On failure the message is shown and the entries stay as they were.
 */
#include "catalogue/MastersModal.h"

#include "service/ApiError.h"
#include "service/MastersApi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

namespace {
// A missing or non-integer id reads as 0.
qint64 idOf(const QJsonObject& entry) { return entry.value(QLatin1String("id")).toInteger(); }

// A scroll area as tall as its rows: the dialog grows with them until its cap, then they scroll.
class FittingScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // QScrollArea limits its own hint to a size based on the font, so the height is taken from the
    // content instead.
    QSize sizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return {QScrollArea::sizeHint().width(), inner.height() + 2 * frameWidth()};
    }
    // A minimum height of 0 lets the layout squeeze the area below its content, which is what
    // makes it scroll once the panel is capped.
    QSize minimumSizeHint() const override { return {QScrollArea::minimumSizeHint().width(), 0}; }
};
} // namespace

MastersModal::MastersModal(const QString& resource, const QString& title, QWidget* host)
    : ModalDialog(host, 520)
    , m_resource(resource)
{
    setObjectName(QStringLiteral("mastersModal"));
    setTitle(title);
    // Hidden but still needed: its parent's layout is used below to find the head row. That
    // layout's first item has to be a horizontal box, or the text button is not added to it.
    closeButton()->hide();
    m_closeText = new QPushButton(QStringLiteral("Close"), panel());
    m_closeText->setObjectName(QStringLiteral("mastersClose"));
    connect(m_closeText, &QPushButton::clicked, this, &Overlay::requestClose);
    // The head's own close control reads "Close".
    if (auto* head = qobject_cast<QHBoxLayout*>(closeButton()->parentWidget()->layout()->itemAt(0)->layout()))
        head->addWidget(m_closeText);

    auto* addRow = new QHBoxLayout;
    m_newName = new QLineEdit(panel());
    m_newName->setObjectName(QStringLiteral("newMasterName"));
    m_newName->setPlaceholderText(QStringLiteral("Add ") + title.toLower());
    connect(m_newName, &QLineEdit::returnPressed, this, &MastersModal::add);
    m_add = new QPushButton(QStringLiteral("Add"), panel());
    m_add->setProperty("variant", "primary");
    connect(m_add, &QPushButton::clicked, this, &MastersModal::add);
    addRow->addWidget(m_newName, 1);
    addRow->addWidget(m_add);
    bodyLayout()->addLayout(addRow);
    m_error = new QLabel(panel());
    m_error->setProperty("role", "error");
    m_error->setWordWrap(true);
    m_error->hide();
    bodyLayout()->addWidget(m_error);
    m_note = new QLabel(panel());
    m_note->setProperty("role", "muted");
    bodyLayout()->addWidget(m_note);
    auto* scroll = new FittingScroll(panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    // This stretch stays the last item for good. showEntries removes rows until only it is left
    // and inserts new ones before it.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    m_scroll = scroll;
    bodyLayout()->addWidget(scroll, 1);
    // Comes last because it calls showEntries, which uses the note, list and scroll area created
    // above.
    reload();
}

void MastersModal::layoutPanel()
{
    // At most 80 % of the window high; the list scrolls inside.
    ModalDialog::layoutPanel();
    // In a window 1000 high the cap is 800, and a taller panel is moved to y = 100; its x and
    // width stay.
    const int most = height() * 8 / 10;
    if (panel()->height() > most)
        panel()->setGeometry(panel()->x(), (height() - most) / 2, panel()->width(), most);
}

QString MastersModal::errorText() const { return m_error->text(); }
// isVisible() also depends on the parents, so the result is empty while the dialog itself is not
// shown.
QString MastersModal::noteText() const { return m_note->isVisible() ? m_note->text() : QString(); }

void MastersModal::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void MastersModal::setWorking(bool working)
{
    m_working = working;
    m_add->setEnabled(!working);
    // The rebuild gives the Delete buttons their new enabled state.
    showEntries();
}

void MastersModal::reload()
{
    // The old entries stay in m_entries but are hidden while loading. If the request fails they
    // appear again under the error.
    m_loading = true;
    setError(QString());
    showEntries();
    masters::listEntries(m_resource)
        .then(this,
              [this](const QJsonObject& answer) {
                  m_loading = false;
                  m_loadFailed = false;
                  m_entries = answer.value(QLatin1String("items")).toArray();
                  showEntries();
              })
        .onFailed(this, [this](const ApiError& error) {
            m_loading = false;
            m_loadFailed = true;
            setError(error.message());
            showEntries();
        });
}

void MastersModal::afterChange()
{
    // Ends the working state first, as the change is done and reload() has its own loading flag.
    // changed() is emitted once the reload has been started, without waiting for its answer.
    setWorking(false);
    reload();
    Q_EMIT changed();
}

void MastersModal::add()
{
    const QString name = m_newName->text().trimmed();
    // The working check is needed here because Enter in the field still arrives while the Add
    // button is disabled.
    if (name.isEmpty() || m_working)
        return;
    setWorking(true);
    setError(QString());
    masters::addEntry(m_resource, name)
        .then(this,
              [this](const QJsonObject&) {
                  // Cleared only on success, so a refused name stays in the field for another try.
                  m_newName->clear();
                  afterChange();
              })
        .onFailed(this, [this](const ApiError& error) {
            setWorking(false);
            setError(error.message());
        });
}

void MastersModal::startRename(qint64 id)
{
    for (const QJsonValue& entry : std::as_const(m_entries))
        if (idOf(entry.toObject()) == id)
            m_renameText = entry.toObject().value(QLatin1String("name")).toString();
    m_editing = id;
    showEntries();
    // The field exists only after the rebuild above, and stays null when no entry has this id.
    if (m_renameField)
        m_renameField->setFocus();
}

void MastersModal::cancelRename()
{
    m_editing.reset();
    showEntries();
}

void MastersModal::saveRename()
{
    if (!m_editing || !m_renameField)
        return;
    m_renameText = m_renameField->text();
    // The name is taken before setWorking(), which rebuilds the rows and replaces the field it
    // came from.
    const QString name = m_renameText.trimmed();
    if (name.isEmpty() || m_working)
        return;
    setWorking(true);
    setError(QString());
    masters::renameEntry(m_resource, *m_editing, name)
        .then(this,
              [this](const QJsonObject&) {
                  // Leaves edit mode before the rows are rebuilt. On failure m_editing is kept, so
                  // the row stays open with the typed text.
                  m_editing.reset();
                  afterChange();
              })
        .onFailed(this, [this](const ApiError& error) {
            setWorking(false);
            setError(error.message());
        });
}

void MastersModal::askDelete(qint64 id)
{
    QString name;
    for (const QJsonValue& entry : std::as_const(m_entries))
        if (idOf(entry.toObject()) == id)
            name = entry.toObject().value(QLatin1String("name")).toString();
    // The name only serves the question; the request goes by id and is sent from the callback, not
    // before.
    confirmAction(this, QStringLiteral("Delete \"") + name + QStringLiteral("\"?"), [this, id] {
        setWorking(true);
        setError(QString());
        masters::deleteEntry(m_resource, id)
            .then(this, [this](const QJsonObject&) { afterChange(); })
            .onFailed(this, [this](const ApiError& error) {
                setWorking(false);
                setError(error.message());
            });
    });
}

void MastersModal::showEntries()
{
    // Saves what was typed, so that a rebuild in the middle of a rename, such as the one in
    // setWorking(), does not lose it.
    if (m_renameField)
        m_renameText = m_renameField->text();
    // The old field goes away with its row, so the pointer is dropped now. entryRow sets it again
    // if the edited entry is still listed.
    m_renameField = nullptr;
    while (m_listLayout->count() > 1) {
        // The row may hold the button being clicked: it goes once the click is done.
        QLayoutItem* item = m_listLayout->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            // Detaching takes the old row out of m_list at once. Otherwise rowButton() could find
            // its buttons, which have the same names as the new ones, until the deferred deletion.
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    // Inserting just before the stretch keeps the rows in the order of m_entries.
    for (const QJsonValue& entry : std::as_const(m_entries))
        m_listLayout->insertWidget(m_listLayout->count() - 1, entryRow(entry.toObject()));
    QString note;
    if (m_loading)
        note = QStringLiteral("Loading...");
    else if (m_entries.isEmpty() && !m_loadFailed) // after a failure the error says it all
        note = QStringLiteral("Nothing yet. Add your first one above.");
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    m_list->setVisible(!m_loading);
    m_scroll->setVisible(!m_loading && !m_entries.isEmpty());
    // The size hint follows the rows, so the layout has to be told it changed before layoutPanel()
    // sizes the panel.
    m_scroll->updateGeometry();
    layoutPanel();
}

QWidget* MastersModal::entryRow(const QJsonObject& entry)
{
    const qint64 id = idOf(entry);
    auto* row = new QFrame(m_list);
    row->setObjectName(QStringLiteral("masterRow"));
    row->setStyleSheet(QStringLiteral("#masterRow { border: 1px solid #E5E7EB; border-radius: 10px; }"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 8, 8, 8);
    auto button = [row, id](const QString& text) {
        auto* b = new QPushButton(text, row);
        // The object name is the lower-cased text plus the id, such as "edit7" for entry 7.
        // rowButton() builds the same name, so both have to change together.
        b->setObjectName(text.toLower() + QString::number(id));
        return b;
    };
    if (m_editing && *m_editing == id) {
        m_renameField = new QLineEdit(m_renameText, row);
        m_renameField->setObjectName(QStringLiteral("renameField"));
        connect(m_renameField, &QLineEdit::returnPressed, this, &MastersModal::saveRename);
        h->addWidget(m_renameField, 1);
        QPushButton* save = button(QStringLiteral("Save"));
        save->setProperty("variant", "primary");
        connect(save, &QPushButton::clicked, this, &MastersModal::saveRename);
        QPushButton* cancel = button(QStringLiteral("Cancel"));
        connect(cancel, &QPushButton::clicked, this, &MastersModal::cancelRename);
        h->addWidget(save);
        h->addWidget(cancel);
        return row;
    }
    auto* name = new QLabel(entry.value(QLatin1String("name")).toString(), row);
    // Keeps a name containing markup from being rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    h->addWidget(name, 1);
    QPushButton* edit = button(QStringLiteral("Edit"));
    connect(edit, &QPushButton::clicked, this, [this, id] { startRename(id); });
    QPushButton* remove = button(QStringLiteral("Delete"));
    remove->setProperty("variant", "danger");
    // Deleting has no working check of its own in askDelete(), so the disabled button is what
    // holds it back during a request.
    remove->setEnabled(!m_working);
    connect(remove, &QPushButton::clicked, this, [this, id] { askDelete(id); });
    h->addWidget(edit);
    h->addWidget(remove);
    return row;
}

// Returns null when no row has that id or the row is in the other mode: "Save" is found only while
// the entry is being renamed. Pointers last only until the next showEntries().
QPushButton* MastersModal::rowButton(qint64 id, const QString& text) const
{
    return m_list->findChild<QPushButton*>(text.toLower() + QString::number(id));
}

} // namespace qv
