/*
 * Builds and runs the form that collects the details of one invoice's e-way bill. The constructor
 * lays out the fixed widgets once, and openRow then refills them for each row, taking starting
 * values from eway::formForRow and keeping the row in m_row. Edits to the fields the rules read go
 * through showIssues, which puts values() and the row's payload to eway::issues and shows the
 * answer. The Create button only emits generateRequested: the receiver reads values() and reports
 * back through setGenerating and showError. Until openRow has run, m_row is empty and the fields
 * hold no document.
 */
#include "eway/EWayForm.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/Styled.h"
#include "eway/EWayRules.h"
#include "format/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

namespace {

// Shown through QLatin1String, so the text must stay within Latin-1: a character outside it, such
// as a rupee sign, would appear as several wrong ones. Markup is the subset that QLabel's rich
// text understands.
const char* const kNotes =
    "<p style='margin:0 0 4px 0'><b>General Requirements</b></p><ul style='margin:0 0 8px -18px'>"
    "<li><b>HSN Codes</b> are mandatory for all products in E-Way Bills.</li>"
    "<li><b>Invoice Number</b> must be under <b>16 characters</b>.</li>"
    "<li><b>From/To Pincodes</b> are required for all E-Way Bills.</li></ul>"
    "<p style='margin:0 0 4px 0'><b>Transportation Details</b></p><ul style='margin:0 0 0 -18px'>"
    "<li>After E-Way Bill creation, the <b>E-Way Bill Number</b> and <b>Vehicle Number</b> will appear on the invoice copy.</li>"
    "<li>For PART-B details, provide only the <b>Transporter ID</b> if Vehicle Number is unavailable.</li></ul>";

// Each item pairs the text shown with the value stored as item data. values() reads the data and
// choose() searches it, so a caption can change without altering what is saved or sent.
QComboBox* choice(QWidget* parent, const QList<QPair<QString, QString>>& items)
{
    auto* box = new QComboBox(parent);
    for (const auto& [text, value] : items)
        box->addItem(text, value);
    return box;
}

// For lists whose stored value is the caption itself. Here a changed caption does change the
// stored value, and a value saved under the old wording would no longer be found by choose().
QList<QPair<QString, QString>> sameValues(const QStringList& texts)
{
    QList<QPair<QString, QString>> out;
    for (const QString& t : texts)
        out.append({t, t});
    return out;
}

// Selects by stored value, not by caption. An empty value with no matching item falls back to the
// first entry, since max(0, -1) is 0. An unknown one is appended first: with five choices, a sixth
// is added and index 5 is selected, so values() returns the same value it was given.
void choose(QComboBox* box, const QString& value)
{
    int i = box->findData(value);
    if (i < 0 && !value.isEmpty()) {
        box->addItem(value, value); // a stored value no longer among the choices stays as it was
        i = box->count() - 1;
    }
    box->setCurrentIndex(std::max(0, i));
}

// Wrapping matters because the form's scroll area has no horizontal bar: a long text on one line
// would ask for more width than the window can show.
QLabel* wrapped(const QString& text, const char* role, QWidget* parent)
{
    QLabel* l = roleLabel(text, role, parent);
    l->setWordWrap(true);
    return l;
}

// The placeholder is a hint only. text() stays empty while it shows, so values() and the issue
// check see an unfilled field.
QLineEdit* lineEdit(const QString& placeholder, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setPlaceholderText(placeholder);
    return e;
}

// The tick is decoration: no member keeps it and values() does not read it, so whether part A or
// part B was filled is judged from the fields.
QCheckBox* partTick(const QString& text, QWidget* parent)
{
    auto* tick = new QCheckBox(text, parent);
    tick->setChecked(true);
    // Always ticked: shown as a live box that takes no clicks (a disabled one would hide its tick).
    tick->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignoring the mouse is not enough, as a focused check box can still be toggled with the space
    // bar. Without focus it is also left out of the Tab order.
    tick->setFocusPolicy(Qt::NoFocus);
    tick->setStyleSheet(QStringLiteral("font-weight: 700; color: #111827;"));
    return tick;
}

} // namespace

// The order matters: buildMain and buildFooter create the labels and fields that the connections
// and later calls use without a null check. The footer is added beside the scroll area, not inside
// it, so the error and the Create button stay in view while the details scroll. The build methods
// return widgets without a parent, or with the panel as parent, and the layouts then take them
// over.
EWayForm::EWayForm(QWidget* host)
    : ModalDialog(host, 1120)
{
    setObjectName(QStringLiteral("ewayForm"));
    setTitle(QStringLiteral("Create Eway Bill"));
    auto* scroll = new QScrollArea(panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Up and down only: long names and notes wrap to the window's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 8, 0);
    columns->setSpacing(18);
    // The left column has a fixed width and no stretch, so the extra width of a wider window goes
    // to the main column.
    columns->addWidget(buildLeft(), 0);
    columns->addWidget(buildMain(), 1);
    scroll->setWidget(content);
    bodyLayout()->addWidget(scroll, 1);
    bodyLayout()->addWidget(buildFooter());
    // These two fields and the dispatch address are the form values that eway::issues looks at. A
    // new rule there about another field also needs a connection here, or the list stays stale
    // until the form is opened again.
    const QList<QLineEdit*> edits{m_transporterId, m_vehicle};
    for (QLineEdit* e : edits)
        connect(e, &QLineEdit::textChanged, this, &EWayForm::showIssues);
    connect(m_dispatch, &QComboBox::currentIndexChanged, this, &EWayForm::showIssues);
}

// Builds the document, supply and address column. Nothing here is filled from data; openRow does
// that.
QWidget* EWayForm::buildLeft()
{
    auto* w = new QWidget;
    w->setFixedWidth(300);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    // Number and date come from the row for reading only. They are not part of values(), so a
    // request must take the invoice number from row().
    m_docNo = new QLineEdit(w);
    m_docNo->setReadOnly(true);
    m_docDate = new QLineEdit(w);
    m_docDate->setReadOnly(true);
    m_supply = choice(w, {{QStringLiteral("Outward"), QStringLiteral("O")}, {QStringLiteral("Inward"), QStringLiteral("I")}});
    m_subSupply = choice(w, sameValues({QStringLiteral("Supply"), QStringLiteral("Export"), QStringLiteral("Job Work"),
                                        QStringLiteral("For Own Use"), QStringLiteral("Others")}));
    // The wording must match what eway::formForRow produces, character for character. A difference
    // would make choose() append a near-duplicate entry instead of selecting the intended one.
    m_transaction = choice(w, sameValues({QStringLiteral("Regular"), QStringLiteral("Bill To - Ship To"),
                                          QStringLiteral("Bill From - Dispatch From"), QStringLiteral("Combination of 2 and 3")}));
    // Both address lists start empty, as their entries depend on the document; openRow rebuilds
    // them for each row.
    m_dispatch = new QComboBox(w);
    m_shipping = new QComboBox(w);
    v->addWidget(stackedField(fieldLabel(QStringLiteral("Document No.")), m_docNo));
    v->addWidget(stackedField(fieldLabel(QStringLiteral("Document Date")), m_docDate));
    v->addWidget(stackedField(fieldLabel(QStringLiteral("Supply Type")), m_supply));
    v->addWidget(stackedField(fieldLabel(QStringLiteral("Sub Supply")), m_subSupply));
    v->addWidget(stackedField(fieldLabel(QStringLiteral("Transaction Type")), m_transaction));
    v->addWidget(wrapped(QStringLiteral("*Important: Considering your data, we advise the specified transaction type. Any changes to this "
                                        "option can solely be implemented before generating the Ewaybill under your discretion."),
                         "muted", w));
    v->addWidget(stackedField(fieldLabel(QStringLiteral("Dispatch From")), m_dispatch));
    v->addWidget(stackedField(fieldLabel(QStringLiteral("Shipping To")), m_shipping));
    auto* notes = new Card(w, QStringLiteral("Notes"));
    auto* text = wrapped(QLatin1String(kNotes), nullptr, notes);
    text->setTextFormat(Qt::RichText);
    text->setObjectName(QStringLiteral("ewayNotes"));
    notes->body()->addWidget(text);
    v->addWidget(notes);
    v->addStretch(1);
    return w;
}

// Stacks the issues, the transport parts and the goods. m_issues has to exist before the
// constructor connects fields to showIssues, which writes to it directly.
QWidget* EWayForm::buildMain()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto* issues = new Card(w, QStringLiteral("Issues to Resolve"));
    m_issues = wrapped(QString(), nullptr, issues);
    m_issues->setObjectName(QStringLiteral("ewayIssues"));
    // Set explicitly because showIssues always writes markup; texts placed in it must therefore be
    // escaped.
    m_issues->setTextFormat(Qt::RichText);
    issues->body()->addWidget(m_issues);
    v->addWidget(issues);
    v->addWidget(buildParts(w));
    v->addWidget(buildGoods(w));
    v->addStretch(1);
    return w;
}

// Part A and part B sit in one card because they are alternatives: a transporter ID or a vehicle
// number is enough for eway::issues. The other fields here are not checked by it.
QWidget* EWayForm::buildParts(QWidget* parent)
{
    auto* card = new Card(parent);
    QVBoxLayout* v = card->body();
    v->setSpacing(8);
    v->addWidget(partTick(QStringLiteral("PART-A"), card));
    m_transporterId = lineEdit(QStringLiteral("Enter Transporter ID or Select from list"), card);
    m_transporterName = lineEdit(QStringLiteral("Name of Transporter"), card);
    auto* partA = new QHBoxLayout;
    partA->setSpacing(12);
    partA->addWidget(stackedField(fieldLabel(QStringLiteral("Transporter ID")), m_transporterId), 1);
    partA->addWidget(stackedField(fieldLabel(QStringLiteral("Transporter Name (Optional)")), m_transporterName), 1);
    v->addLayout(partA);
    v->addWidget(wrapped(QStringLiteral("If you do not have PART-B (Vehicle Number / Mode of transportation), fill only Transporter ID and create the Eway-Bill."),
                         "muted", card));
    v->addWidget(partTick(QStringLiteral("PART-B"), card));
    v->addWidget(wrapped(QStringLiteral("If you do not have PART-A (Transporter ID), fill the below details and create the Eway-Bill."), "muted", card));
    m_vehicle = lineEdit(QStringLiteral("Enter Vehicle Number like KA99MH9999"), card);
    m_distance = lineEdit(QStringLiteral("0 KMS in approx."), card);
    // Limits typing to whole numbers of up to five digits, so values() can convert the text with
    // toInt. The field owns the validator, which is deleted with it. An empty field stays possible
    // and means that no distance is given.
    m_distance->setValidator(new QIntValidator(0, 99999, m_distance));
    auto* distanceLabel = new QLabel(QStringLiteral("Approx. Distance in KMS <a href='#'>Use Distance Calculator</a>"), card);
    distanceLabel->setProperty("role", "fieldLabel");
    // The codes 1 to 4 are the ones eway::transportModeName turns back into these names, so both
    // places must change together.
    m_mode = choice(card, {{QStringLiteral("Road"), QStringLiteral("1")}, {QStringLiteral("Rail"), QStringLiteral("2")},
                           {QStringLiteral("Air"), QStringLiteral("3")}, {QStringLiteral("Ship"), QStringLiteral("4")}});
    m_vehicleType = new QLabel(card);
    // The caption is a small widget of its own because it joins two labels: the fixed text and the
    // vehicle type, which openRow rewrites for each row.
    auto* modeLabel = new QWidget(card);
    auto* mh = new QHBoxLayout(modeLabel);
    mh->setContentsMargins(0, 0, 0, 0);
    mh->addWidget(fieldLabel(QStringLiteral("Transport Mode ")));
    mh->addWidget(m_vehicleType);
    mh->addStretch(1);
    m_docNoTransport = lineEdit(QStringLiteral("Ex. 12345678"), card);
    m_docDateTransport = new QDateEdit(card);
    m_docDateTransport->setCalendarPopup(true);
    // This format is for display only. openRow reads the date and values() writes it in ISO form,
    // whatever is shown here.
    m_docDateTransport->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Vehicle Number")), m_vehicle), 0, 0, Qt::AlignTop);
    grid->addWidget(stackedField(distanceLabel, m_distance, QStringLiteral("Leave blank for auto calculation by govt portal.")), 0, 1, Qt::AlignTop);
    auto* modeField = new QWidget(card);
    auto* mv = new QVBoxLayout(modeField);
    mv->setContentsMargins(0, 0, 0, 0);
    mv->setSpacing(4);
    mv->addWidget(modeLabel);
    mv->addWidget(m_mode);
    grid->addWidget(modeField, 1, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Transporter Doc No. (Optional)")), m_docNoTransport), 1, 1);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Transporter Doc Date")), m_docDateTransport), 2, 0);
    v->addLayout(grid);
    return card;
}

// Prepares an empty grid for fillGoods and the three totals below it. Adding the grid to the
// card's layout gives it the parent widget that fillGoods later asks for.
QWidget* EWayForm::buildGoods(QWidget* parent)
{
    auto* card = new Card(parent, QStringLiteral("Verify HSN Codes"));
    m_goods = new QGridLayout;
    m_goods->setHorizontalSpacing(16);
    m_goods->setVerticalSpacing(10);
    card->body()->addLayout(m_goods);
    auto* box = new QFrame(card);
    // QLabel derives from QFrame, so the first rule would also draw a border and background around
    // each label in the box. The second rule takes them off again.
    box->setStyleSheet(QStringLiteral("QFrame { background: #f8fafc; border: 1px solid #e2e8f0; border-radius: 10px; }"
                                      "QLabel { border: none; background: transparent; }"));
    auto* totals = new QGridLayout(box);
    // The order is a contract with openRow, which writes to m_totals by position: 0 taxable, 1
    // total, 2 pending. Reordering or inserting a heading means changing those indexes too.
    const QStringList heads{QStringLiteral("Taxable Amount:"), QStringLiteral("Total Amount:"), QStringLiteral("Amount Pending:")};
    for (int i = 0; i < heads.size(); ++i) {
        totals->addWidget(new QLabel(heads[i], box), i, 0);
        auto* value = new QLabel(box);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setStyleSheet(QStringLiteral("font-weight: 700;"));
        totals->addWidget(value, i, 1);
        m_totals << value;
    }
    auto* right = new QHBoxLayout;
    right->addStretch(1);
    box->setMinimumWidth(300);
    right->addWidget(box);
    card->body()->addLayout(right);
    return card;
}

// The error label starts hidden and takes twice the stretch of the empty space before it, so a
// long message has room to wrap. The caption of the button is repeated in setGenerating, which
// restores it after a request.
QWidget* EWayForm::buildFooter()
{
    auto* w = new QWidget(panel());
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 8, 0, 0);
    h->addWidget(roleLabel(QStringLiteral("Read the notes carefully before creating Eway Bill."), "muted", w));
    h->addStretch(1);
    m_error = roleLabel(QString(), "error", w);
    m_error->setObjectName(QStringLiteral("ewayFormError"));
    m_error->setWordWrap(true);
    m_error->hide();
    h->addWidget(m_error, 2);
    m_create = new QPushButton(QStringLiteral("Create EwayBill ->"), w);
    m_create->setProperty("variant", "primary");
    connect(m_create, &QPushButton::clicked, this, &EWayForm::generateRequested);
    h->addWidget(m_create);
    return w;
}

// Overwrites what an earlier row left behind, including its error and busy state, before the
// dialog opens. `today` must be an ISO date, as it becomes the transport document date when none
// is saved and is parsed as such below.
void EWayForm::openRow(const QJsonObject& row, const QString& today)
{
    // Stored before any field changes, because setting the fields can fire showIssues, which reads
    // the payload from m_row.
    m_row = row;
    const QJsonObject payload = row.value(QLatin1String("payload")).toObject();
    const QJsonObject form = eway::formForRow(row, today);
    m_docNo->setText(row.value(QLatin1String("invoiceNumber")).toString());
    m_docDate->setText(eway::documentDate(row));
    choose(m_supply, form.value(QLatin1String("supplyType")).toString());
    choose(m_subSupply, form.value(QLatin1String("subSupplyType")).toString());
    choose(m_transaction, form.value(QLatin1String("transactionType")).toString());
    choose(m_mode, form.value(QLatin1String("transportMode")).toString());
    // The plain value is kept apart from the label, whose text is markup with brackets; values()
    // sends this copy.
    m_vehicleTypeValue = form.value(QLatin1String("vehicleType")).toString();
    m_vehicleType->setText(QStringLiteral("<span style='color:#64748b'>(%1)</span>").arg(m_vehicleTypeValue.toHtmlEscaped()));
    const QString customer = row.value(QLatin1String("customer")).toString();
    for (auto [box, text] : {std::pair{m_dispatch, eway::companyAddressText(payload)}, std::pair{m_shipping, eway::clientAddressText(payload, customer)}}) {
        // Clearing the list and adding the first entry both change the current index. With signals
        // on, the dispatch list would run showIssues on a half-filled form.
        box->blockSignals(true);
        box->clear();
        // The first entry carries an empty value. A document without a company address or saved
        // dispatch address therefore lands on it in choose(), and the issue list reports the
        // missing address. A saved address that differs from the offered one is appended by
        // choose() as a third entry.
        box->addItem(QStringLiteral("Select address"), QString());
        box->addItem(text, text);
        box->blockSignals(false);
    }
    choose(m_dispatch, form.value(QLatin1String("dispatchFrom")).toString());
    choose(m_shipping, form.value(QLatin1String("shippingTo")).toString());
    m_transporterId->setText(form.value(QLatin1String("transporterId")).toString());
    m_transporterName->setText(form.value(QLatin1String("transporterName")).toString());
    m_vehicle->setText(form.value(QLatin1String("vehicleNumber")).toString());
    m_distance->setText(toText(form.value(QLatin1String("distanceKm"))));
    m_docNoTransport->setText(form.value(QLatin1String("transporterDocNo")).toString());
    m_docDateTransport->setDate(QDate::fromString(form.value(QLatin1String("transporterDocDate")).toString(), Qt::ISODate));
    m_totals[0]->setText(formatRupees(eway::taxableValue(payload)));
    m_totals[1]->setText(formatRupees(row.value(QLatin1String("amount")).toDouble()));
    m_totals[2]->setText(formatRupees(eway::amountPending(row)));
    fillGoods();
    // Needed although edits already trigger it: those signals come only when a value really
    // changes. Two rows with the same transporter and vehicle but different goods would otherwise
    // keep the first row's issues.
    showIssues();
    showError(QString());
    setGenerating(false);
    open();
}

// Rebuilds the grid from nothing, heading included, so a shorter document leaves no lines of the
// previous one behind.
void EWayForm::fillGoods()
{
    // takeAt gives up ownership of the layout item but does not touch its widget, so both are
    // deleted here. Labels inside a product cell go with the cell. The loop ends when takeAt
    // returns null on the empty grid.
    while (QLayoutItem* item = m_goods->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* host = m_goods->parentWidget();
    auto head = [&](const QString& html, int column) {
        auto* l = new QLabel(html, host);
        l->setStyleSheet(QStringLiteral("color: #64748b; font-weight: 700;"));
        m_goods->addWidget(l, 0, column);
    };
    head(QStringLiteral("Product Name"), 0);
    head(QStringLiteral("HSN/SAC"), 1);
    head(QStringLiteral("Quantity"), 2);
    head(QStringLiteral("Unit Price <span style='font-size:11px; font-weight:400'>Discount (%)</span>"), 3);
    const QJsonArray lines = eway::goods(m_row.value(QLatin1String("payload")).toObject());
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject g = lines.at(i).toObject();
        const QString name = g.value(QLatin1String("productName")).toString();
        const QString unit = g.value(QLatin1String("unit")).toString();
        auto* cell = new QWidget(host);
        auto* v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        // Name and unit are escaped because the label is markup. Passing both to a single arg()
        // call replaces them in one pass, so a product name that happens to contain %2 stays as it
        // is.
        auto* title = new QLabel(QStringLiteral("<b>%1</b> <span style='background:#eef2f7;color:#475569'>&nbsp;%2&nbsp;</span>")
                                     .arg(name.toHtmlEscaped(), unit.toHtmlEscaped()),
                                 cell);
        title->setWordWrap(true);
        v->addWidget(title);
        const QString description = g.value(QLatin1String("description")).toString();
        // Without a description the name is repeated, so that each product cell has two lines.
        QLabel* detail = roleLabel(description.isEmpty() ? name : description, "muted", cell);
        detail->setWordWrap(true);
        v->addWidget(detail);
        m_goods->addWidget(cell, i + 1, 0);
        const QString hsn = g.value(QLatin1String("hsnSac")).toString();
        if (hsn.isEmpty()) {
            auto* add = new QPushButton(QStringLiteral("Add HSN/SAC"), host);
            add->setProperty("variant", "link");
            m_goods->addWidget(add, i + 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            auto* code = new QLabel(hsn, host);
            code->setObjectName(QStringLiteral("goodsHsn"));
            // Plain text keeps the label from guessing at markup in the stored code.
            code->setTextFormat(Qt::PlainText);
            m_goods->addWidget(code, i + 1, 1);
        }
        m_goods->addWidget(new QLabel(toText(g.value(QLatin1String("quantity"))) + QLatin1Char(' ') + unit, host), i + 1, 2);
        m_goods->addWidget(new QLabel(groupIndian(g.value(QLatin1String("rate")).toDouble(), 2), host), i + 1, 3);
    }
    m_goods->setColumnStretch(0, 1);
}

// Gives the current field contents under the same keys that eway::defaultForm uses. Combo boxes
// give their stored value, not their caption: Road is sent as "1" and Outward as "O".
QJsonObject EWayForm::values() const
{
    // A blank distance stays an empty string and does not become 0, which would read as a real
    // distance. Typed digits become a number: "120" is sent as 120.
    const QString km = m_distance->text().trimmed();
    return QJsonObject{
        {QStringLiteral("transporterName"), m_transporterName->text()},
        {QStringLiteral("transporterId"), m_transporterId->text()},
        {QStringLiteral("vehicleNumber"), m_vehicle->text()},
        {QStringLiteral("distanceKm"), km.isEmpty() ? QJsonValue(QString()) : QJsonValue(km.toInt())},
        {QStringLiteral("supplyType"), m_supply->currentData().toString()},
        {QStringLiteral("transportMode"), m_mode->currentData().toString()},
        {QStringLiteral("subSupplyType"), m_subSupply->currentData().toString()},
        {QStringLiteral("transactionType"), m_transaction->currentData().toString()},
        {QStringLiteral("vehicleType"), m_vehicleTypeValue},
        {QStringLiteral("transporterDocNo"), m_docNoTransport->text()},
        {QStringLiteral("transporterDocDate"), m_docDateTransport->date().toString(Qt::ISODate)},
        {QStringLiteral("dispatchFrom"), m_dispatch->currentData().toString()},
        {QStringLiteral("shippingTo"), m_shipping->currentData().toString()},
    };
}

// The transporter ID comes first of the two fields that can settle the transport issue.
QWidget* EWayForm::initialFocus() const { return m_transporterId; }

// The goods are judged from the stored payload and the rest from the live fields, so the result
// follows edits that are not saved anywhere yet.
QStringList EWayForm::issues() const { return eway::issues(m_row.value(QLatin1String("payload")).toObject(), values()); }

// Replaces the whole text each time, so a resolved issue disappears at once. It only informs: the
// Create button's state belongs to setGenerating.
void EWayForm::showIssues()
{
    const QStringList list = issues();
    if (list.isEmpty()) {
        m_issues->setText(QStringLiteral("<span style='color:#0a7a48'>%1</span>").arg(eway::kReady));
        return;
    }
    QString html;
    for (const QString& issue : list)
        html += QStringLiteral("<div style='color:#b93b3b'>• %1</div>").arg(issue.toHtmlEscaped());
    m_issues->setText(html);
}

// Hiding the empty label returns its share of the footer's width to the other widgets.
void EWayForm::showError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// A disabled button cannot emit generateRequested again while a request is running. Whoever passes
// true must pass false when the request ends, also on failure; openRow does it as well for the
// next row.
void EWayForm::setGenerating(bool busy)
{
    setBusy(busy);
    m_create->setEnabled(!busy);
    m_create->setText(busy ? QStringLiteral("Creating...") : QStringLiteral("Create EwayBill ->"));
}

} // namespace qv
