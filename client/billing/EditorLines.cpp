/*
 * Shows the lines of a billing document as rows of input fields and keeps rows and store in step.
 * What the user enters goes from a LineRow through write to the store under the line's id; the
 * store's changed signal then runs LinesSection::refresh. If the structure key is unchanged,
 * refresh only shows the stored values in the rows it has, otherwise it rebuilds the list in small
 * steps, reusing rows by line id. While a row shows values, m_showing stops its signals from
 * writing them back. The two functions at the end add saved products to the same store, so their
 * lines appear by the same path.
 */
#include "billing/EditorLines.h"

#include "billing/EditorRules.h"
#include "billing/EditorWidgets.h"
#include "billing/InvoiceStore.h"
#include "common/FormLayout.h"
#include "common/TextArea.h"
#include "format/Format.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

// Percentages, used both as the entry's text and as its item data. showSlab looks a stored rate up
// by that data, and the order here is the order of the entries after "Default".
const double kSlabs[] = {0, 0.25, 3, 5, 18, 40};

QLineEdit* lineField(const char* name, const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    return edit;
}

// Leaves a box that already holds the number alone, so that half-typed text such as "1." is not
// reformatted when the user's own edit comes back from the store.
void setNumber(QDoubleSpinBox* box, double n)
{
    if (box->value() != n)
        box->setValue(n);
}

// Accepts null because the HSN field exists only on taxed documents. Equal text is skipped because
// setText moves the cursor to the end, which would disturb typing in the middle of a word.
void setLine(QLineEdit* edit, const QString& text)
{
    if (edit && edit->text() != text)
        edit->setText(text);
}

// The slab entry for a line's rate: "Default" for null, else the rate's entry (added when it is not
// one of the offered slabs, so a product's other rate stays visible).
void showSlab(QComboBox* slab, const std::optional<double>& rate)
{
    if (!rate) {
        slab->setCurrentIndex(0);
        return;
    }
    const double r = *rate;
    // "Default" carries no data, so a rate of 0 finds the "0%" entry at index 1 and stays distinct
    // from a null rate.
    int index = slab->findData(r);
    if (index < 0) {
        // With "Default" and the six slabs the list ends at index 6, so a rate of 12 is added at
        // index 7 and count() - 1 selects it. The entry stays, and the next call with 12 finds it.
        slab->addItem(toText(QJsonValue(r)) + QLatin1Char('%'), r);
        index = slab->count() - 1;
    }
    slab->setCurrentIndex(index);
}

} // namespace

// --- one line ----------------------------------------------------------------------------------------

LineRow::LineRow(InvoiceStore* store, const invoices::Line& line, int position, bool taxed, bool kacha, QWidget* parent)
    : QFrame(parent)
    , m_store(store)
    , m_id(line.id)
{
    // Flat layouts without container widgets: a document may have many lines.
    setProperty("role", "notice");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    if (kacha) {
        m_heading = editor::roleLabel(QStringLiteral("Product %1").arg(position), "subheading", this);
        column->addWidget(m_heading);
    }
    m_name = lineField("productName", QStringLiteral("Product or service name"), this);
    addLabelled(column, QStringLiteral("Item"), m_name);
    m_description = new TextArea(3, this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(QStringLiteral("Extra lines for chassis, motor no, notes..."));
    addLabelled(column, QStringLiteral("Description"), m_description);
    column->addLayout(buildNumbers(taxed));
    if (taxed) {
        m_inclusive = new QCheckBox(QStringLiteral("Rate includes GST"), this);
        m_inclusive->setObjectName(QStringLiteral("taxInclusive"));
        m_inclusive->setToolTip(QStringLiteral("Ticked: the tax is taken out of the rate, so the customer pays the rate. "
                                               "Not ticked: the tax is added to it."));
        column->addWidget(m_inclusive);
    }
    if (kacha)
        column->addLayout(buildCustomFields(line));
    m_remove = editor::button(QStringLiteral("Remove"), "danger", this);
    m_remove->setObjectName(QStringLiteral("removeLine"));
    column->addWidget(m_remove, 0, Qt::AlignRight);

    // The fields are filled before the signals below are connected. Later calls of display rely on
    // m_showing instead.
    display(line);
    using invoices::Line;
    // textEdited comes only from typing, but textChanged, toggled and valueChanged also fire when
    // display sets a value. Those need the check in write.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { write([&](Line& l) { l.productName = t; }); });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] { write([text = m_description->toPlainText()](Line& l) { l.description = text; }); });
    if (m_hsn)
        connect(m_hsn, &QLineEdit::textEdited, this, [this](const QString& t) { write([&](Line& l) { l.hsnSac = t; }); });
    if (m_slab)
        connect(m_slab, &QComboBox::activated, this, [this](int i) {
            // Only "Default" has an invalid variant, which becomes a null rate. Choosing "0%"
            // stores an explicit 0.
            const QVariant rate = m_slab->itemData(i);
            write([&](Line& l) { l.taxRate = rate.isValid() ? std::optional(rate.toDouble()) : std::nullopt; });
        });
    if (m_inclusive)
        connect(m_inclusive, &QCheckBox::toggled, this, [this](bool on) { write([&](Line& l) { l.taxInclusive = on; }); });
    connect(m_quantity, &QDoubleSpinBox::valueChanged, this, [this](double v) { write([&](Line& l) { l.quantity = v; }); });
    connect(m_rate, &QDoubleSpinBox::valueChanged, this, [this](double v) { write([&](Line& l) { l.rate = v; }); });
    connect(m_remove, &QPushButton::clicked, this, [this] { m_store->removeItem(m_id); });
}

void LineRow::addLabelled(QVBoxLayout* column, const QString& text, QWidget* input)
{
    QLabel* label = fieldLabel(text, FieldMark::None, this);
    label->setBuddy(input);
    column->addWidget(label);
    column->addWidget(input);
    column->addSpacing(4);
}

void LineRow::setPosition(int position)
{
    if (m_heading)
        m_heading->setText(QStringLiteral("Product %1").arg(position));
}

// Lays the inputs out in one line of equal columns: labels in grid row 0, inputs in row 1. A taxed
// document gets four columns, another only quantity and rate; there m_hsn and m_slab stay null,
// which is why the constructor and display test them.
QGridLayout* LineRow::buildNumbers(bool taxed)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    int column = 0;
    auto add = [&](const QString& text, QWidget* input) {
        QLabel* label = fieldLabel(text, FieldMark::None, this);
        label->setBuddy(input);
        grid->addWidget(label, 0, column);
        // Equal columns, whatever each input would like.
        input->setSizePolicy(QSizePolicy::Ignored, input->sizePolicy().verticalPolicy());
        input->setMinimumWidth(72);
        grid->addWidget(input, 1, column);
        // The increment moves the next call of add to the next column, so the order of the calls
        // is the order on screen.
        grid->setColumnStretch(column++, 1);
    };
    if (taxed) {
        m_hsn = lineField("hsnSac", QStringLiteral("Optional"), this);
        add(QStringLiteral("HSN/SAC"), m_hsn);
        m_slab = new QComboBox(this);
        m_slab->setObjectName(QStringLiteral("taxSlab"));
        m_slab->addItem(QStringLiteral("Default"));
        for (double slab : kSlabs)
            m_slab->addItem(QString::number(slab) + QLatin1Char('%'), slab);
        add(QStringLiteral("Tax Slab"), m_slab);
    }
    m_quantity = editor::numberBox(3, 1, this, true);
    m_quantity->setObjectName(QStringLiteral("quantity"));
    add(QStringLiteral("Qty"), m_quantity);
    m_rate = editor::numberBox(2, 0.01, this);
    m_rate->setObjectName(QStringLiteral("rate"));
    add(QStringLiteral("Rate"), m_rate);
    return grid;
}

// Makes one label and value pair per custom field the line has now, but leaves the texts to
// display, which the constructor calls afterwards. The number of pairs is fixed for the life of
// the row; refresh makes a new row when it changes.
QVBoxLayout* LineRow::buildCustomFields(const invoices::Line& line)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(fieldLabel(QStringLiteral("Custom fields"), FieldMark::None, this));
    for (int i = 0; i < line.customFields.size(); ++i) {
        auto* row = new QHBoxLayout;
        auto* label = lineField("fieldLabel", QStringLiteral("Field (e.g. SPH)"), this);
        auto* value = lineField("fieldValue", QStringLiteral("Value (e.g. -2.00)"), this);
        auto* remove = editor::button(QStringLiteral("Remove"), "link", this);
        remove->setObjectName(QStringLiteral("removeField"));
        row->addWidget(label, 2);
        row->addWidget(value, 3);
        row->addWidget(remove);
        column->addLayout(row);
        m_fieldLabels << label;
        m_fieldValues << value;
        // The handlers keep the field's index, not its identity. That works because adding or
        // removing a field gets the line a new row with fresh indexes.
        connect(label, &QLineEdit::textEdited, this, [this, i](const QString& t) { editCustomField(i, &invoices::CustomField::label, t); });
        connect(value, &QLineEdit::textEdited, this, [this, i](const QString& t) { editCustomField(i, &invoices::CustomField::value, t); });
        connect(remove, &QPushButton::clicked, this, [this, i] { changeCustomFields(i); });
    }
    m_addField = editor::button(QStringLiteral("Add Field"), "secondary", this);
    // refocus compares the focused widget's object name with this one to tell adding a field from
    // removing one, so the two strings must stay equal.
    m_addField->setObjectName(QStringLiteral("addField"));
    connect(m_addField, &QPushButton::clicked, this, [this] { changeCustomFields(-1); });
    column->addWidget(m_addField, 0, Qt::AlignLeft);
    return column;
}

void LineRow::display(const invoices::Line& line)
{
    // The flag covers the whole call because setPlainText, setChecked and setValue emit their
    // signals before they return. Without it, a number the box rounds on display would be written
    // back to the store rounded.
    m_showing = true;
    setLine(m_name, line.productName);
    // setPlainText resets the cursor and the undo history, so it runs only when the text really
    // differs.
    if (m_description->toPlainText() != line.description)
        m_description->setPlainText(line.description);
    setLine(m_hsn, line.hsnSac);
    if (m_slab)
        showSlab(m_slab, line.taxRate);
    if (m_inclusive && m_inclusive->isChecked() != line.taxInclusive)
        m_inclusive->setChecked(line.taxInclusive);
    setNumber(m_quantity, line.quantity);
    setNumber(m_rate, line.rate);
    // Both limits are needed: a row that is not kacha has no field inputs even if its line carries
    // custom fields, and the line may by now have fewer fields than the row.
    for (int i = 0; i < m_fieldLabels.size() && i < line.customFields.size(); ++i) {
        setLine(m_fieldLabels[i], line.customFields[i].label);
        setLine(m_fieldValues[i], line.customFields[i].value);
    }
    m_showing = false;
}

// Addresses the line by id, not by position, so a row keeps writing to its own line when lines
// above it come or go.
void LineRow::write(const std::function<void(invoices::Line&)>& change)
{
    if (!m_showing)
        m_store->editLine(m_id, change);
}

// One function serves both inputs of a pair: `part` selects the label or the value member. The
// index is checked against the store first, so an edit from a row made for three fields is dropped
// if the line now has two.
void LineRow::editCustomField(int index, QString invoices::CustomField::*part, const QString& text)
{
    const invoices::Line* line = m_store->document().line(m_id);
    if (!line || index >= line->customFields.size())
        return;
    write([&](invoices::Line& l) { l.customFields[index].*part = text; });
}

// Appends an empty field (removeAt < 0) or removes one, then writes the draft.
void LineRow::changeCustomFields(int removeAt)
{
    // If the store signals the change during this call, refresh replaces this very row. discard
    // deletes it later, so the members are still there for persist.
    m_store->editLine(m_id, [&](invoices::Line& l) {
        if (removeAt < 0)
            l.customFields.append(invoices::CustomField{}); // label and value, both empty
        else if (removeAt < l.customFields.size())
            l.customFields.removeAt(removeAt);
    });
    m_store->persist();
}

// --- the list ----------------------------------------------------------------------------------------

LinesSection::LinesSection(InvoiceStore* store, const QString& kind, QWidget* parent)
    : QWidget(parent), m_store(store), m_kind(kind), m_taxed(editor::textsFor(kind).taxed), m_kacha(editor::textsFor(kind).kacha)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The rows have a layout of their own, so appending to it keeps them in line order above the
    // "No items yet." label and the add button.
    m_list = new QVBoxLayout;
    m_list->setSpacing(10);
    column->addLayout(m_list);
    m_empty = editor::roleLabel(QStringLiteral("No items yet."), "muted", this);
    column->addWidget(m_empty);
    m_add = editor::button(editor::textsFor(kind).addLineText, "secondary", this);
    m_add->setObjectName(QStringLiteral("addLine"));
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_add);
    foot->addStretch(1);
    column->addLayout(foot);
    connect(m_add, &QPushButton::clicked, this, &LinesSection::addLine);
    connect(store, &InvoiceStore::changed, this, &LinesSection::refresh);
    // m_key starts as "?", while a document without lines has the key "". The first call therefore
    // goes through the rebuild even then and sets the empty label.
    refresh();
}

// A kacha document gets its line from kachaLine and persists it here; other kinds leave both to
// the store's addItem.
void LinesSection::addLine()
{
    if (!m_kacha) {
        m_store->addItem();
    } else {
        m_store->edit([](invoices::Document& d) { d.items.append(editor::kachaLine()); });
        m_store->persist();
    }
    // Counts on refresh having run during the store call. One line added to a complete list fits
    // in a single step, so the last row is then the new one.
    if (!m_rows.isEmpty())
        m_rows.last()->productName()->setFocus(Qt::OtherFocusReason);
}

// Reduces the lines to what decides which rows are needed: kacha lines "a" with two custom fields
// and "b" with none give "a:2,b:0". Other kinds always count 0, so custom fields cause no rebuild
// there. Names, rates and quantities are left out, because changes to them need no new rows.
QString LinesSection::structureKey(const QList<invoices::Line>& items) const
{
    QStringList parts;
    for (const invoices::Line& line : items)
        parts << line.id + QLatin1Char(':') + QString::number(m_kacha ? line.customFields.size() : 0);
    return parts.join(QLatin1Char(','));
}

// Hides the row at once but deletes it from the event loop, because the click that led here may
// come from one of the row's own buttons, whose handler is still running.
void LinesSection::discard(LineRow* row)
{
    m_list->removeWidget(row);
    row->hide();
    row->deleteLater();
}

// Rows follow the lines: a row is kept while its line is there with the same number of custom
// fields, and only new lines get new rows, kRowsPerStep at a time so that a long document shows
// (and answers typing) before all its rows are made.
void LinesSection::refresh()
{
    const QList<invoices::Line> items = m_store->items(); // a copy: showing a row may change the store
    const QString key = structureKey(items);
    if (key == m_key) {
        for (int i = 0; i < m_rows.size() && i < items.size(); ++i)
            m_rows[i]->display(items[i]);
        return;
    }
    // The pointer stays usable to the end of the function, since discarded rows are only deleted
    // later.
    QWidget* focused = QApplication::focusWidget();
    QString focusedLine;
    QHash<QString, LineRow*> spare;
    for (LineRow* row : std::as_const(m_rows)) {
        if (focused && row->isAncestorOf(focused))
            focusedLine = row->lineId();
        // Every row leaves the layout and is added again below, which puts kept rows into the new
        // line order.
        spare.insert(row->lineId(), row);
        m_list->removeWidget(row);
    }
    QList<LineRow*> rows;
    int made = 0;
    for (int i = 0; i < items.size(); ++i) {
        const invoices::Line& line = items[i];
        // take also removes the entry, so what is left in `spare` after the loop are the rows
        // whose lines are gone. It gives null for a line without a row.
        LineRow* row = spare.take(line.id);
        const qsizetype fields = m_kacha ? line.customFields.size() : 0;
        if (row && row->customFieldCount() != fields) {
            discard(row);
            row = nullptr;
        }
        if (row) {
            row->setPosition(i + 1);
            row->display(line);
        } else if (made < kRowsPerStep) {
            row = new LineRow(m_store, line, i + 1, m_taxed, m_kacha, this);
            ++made;
        } else {
            // Goes on instead of stopping, because later lines may already have rows to keep. Ten
            // new lines are made in passes of 4, 4 and 2, and a skipped line gets its place in a
            // later pass.
            continue;
        }
        m_list->addWidget(row);
        rows << row;
    }
    bool focusLost = false;
    for (LineRow* row : std::as_const(spare)) {
        focusLost = focusLost || row->lineId() == focusedLine;
        discard(row);
    }
    const bool complete = rows.size() == items.size();
    m_rows = rows;
    // A list with lines never has an empty key, so leaving m_key empty sends the next refresh of
    // such a list through the rebuild again to make the missing rows.
    m_key = complete ? key : QString();
    m_empty->setVisible(items.isEmpty());
    // Focus is moved only if its line is gone or its row was replaced, which discard has hidden.
    // Focus in a kept row is left where it is.
    if (!focusedLine.isEmpty() && (focusLost || !focused->isVisible()))
        refocus(focusedLine, focused->objectName());
    // Edits can call refresh between two steps; the flag keeps them from starting a second timer
    // beside the one that is waiting.
    if (!complete && !m_stepPending) {
        m_stepPending = true;
        QTimer::singleShot(kStepGapMs, this, [this] {
            m_stepPending = false;
            refresh();
        });
    }
    Q_EMIT rebuilt();
}

// After a rebuild: a new custom field takes the focus from "Add Field", a removed one gives it to
// "Add Field", a removed line to the add button.
void LinesSection::refocus(const QString& lineId, const QString& name)
{
    // The add button is the answer when no row has the line any more, and also for rows without an
    // "Add Field" button.
    QWidget* target = m_add;
    for (LineRow* row : std::as_const(m_rows)) {
        if (row->lineId() != lineId)
            continue;
        if (name == QLatin1String("addField") && !row->fieldLabels().isEmpty())
            target = row->fieldLabels().last();
        else if (row->addFieldButton())
            target = row->addFieldButton();
    }
    target->setFocus(Qt::OtherFocusReason);
}

} // namespace qv

namespace qv::editor {

// Reads the document's rate once, before anything changes, so that the new line and the document's
// next rate are worked out from the same value. Both go into one edit.
void addProductLine(InvoiceStore* store, const QJsonObject& product, const QString& kind)
{
    store->edit([&](invoices::Document& d) {
        const double current = d.payment.taxRate;
        d.items.append(productLine(product, kind, current));
        d.payment.taxRate = documentRateAfter(product, kind, current);
    });
    store->persist();
}

void addOrIncrement(InvoiceStore* store, const QJsonObject& product, const QString& kind)
{
    // A negative index means that no line carries the barcode. Otherwise nothing may add or move
    // lines between this lookup and the edit below, which uses the index as it is: a quantity of 2
    // becomes 3.
    const qsizetype index = lineWithBarcode(store->items(), product);
    if (index < 0) {
        addProductLine(store, product, kind);
        return;
    }
    store->edit([&](invoices::Document& d) { d.items[index].quantity += 1; });
    store->persist();
}

} // namespace qv::editor
