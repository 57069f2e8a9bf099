/*
 * Collects one payment and divides it among the party's open bills. Choosing or typing a party
 * leads to loadBills(), whose answer showBills() turns into rows; typing an amount spreads it over
 * those rows, and ticks or row amounts can then be changed by hand. m_filling is true while code
 * changes the ticks, so that their toggled handlers do not react. Sums are held in whole paise,
 * which keeps comparisons exact. problem() must return an empty text before body() is sent,
 * because body() turns unreadable amounts into zero.
 */
#include "payments/PaymentForm.h"

#include "billing/EditorPickers.h"
#include "common/FormLayout.h"
#include "common/RecordDelegates.h"
#include "common/Styled.h"
#include "common/TextArea.h"
#include "format/Format.h"
#include "payments/PaymentRules.h"
#include "service/ApiError.h"
#include "service/CustomersApi.h"
#include "service/PaymentsApi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace qv {

using payments::amountText;
using payments::paiseOf;
using payments::paiseOfText;

namespace {

// Limits typing to two decimals, with a point as the separator whatever the system locale, and no
// exponent such as 1e5. The validator still lets the field be left empty, so code that reads the
// text has to handle that.
QLineEdit* moneyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("0.00"));
    auto* validator = new QDoubleValidator(0, 1e12, 2, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    field->setValidator(validator);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}

QString describeParty(const QJsonObject& p)
{
    QString html = QStringLiteral("<b>%1</b>").arg(p.value(QLatin1String("fullName")).toString().toHtmlEscaped());
    const QString phone = p.value(QLatin1String("phone")).toString();
    if (!phone.isEmpty())
        html += QStringLiteral("&nbsp;&nbsp;<span style=\"color:#64748b;\">%1</span>").arg(phone.toHtmlEscaped());
    return html;
}

QString rupees(qint64 paise) { return formatRupees(double(paise) / 100.0); }

// 2025-04-01 becomes 1/4/2025; a missing or unreadable date gives an empty text.
QString dayText(const QString& iso)
{
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return d.isValid() ? QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year()) : QString();
}

} // namespace

PaymentForm::PaymentForm(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildParty());
    column->addWidget(buildFields());
    column->addWidget(buildBills());
}

QWidget* PaymentForm::buildParty()
{
    m_party = new SearchPicker(
        {.label = QStringLiteral("Party"), .placeholder = QStringLiteral("Search customers or type a name"), .quietFailures = true},
        [this](const QString& q) {
            // The direction is read at each search, so after reset() the same picker asks for
            // vendors on "out" and customers on "in".
            return customers::listCustomers({1, SearchPicker::kMaxResults, q, m_direction == QLatin1String("out") ? QStringLiteral("vendor") : QStringLiteral("customer")});
        },
        [](const QJsonObject& answer) { return answer.value(QLatin1String("customers")).toArray(); }, describeParty, this);
    m_party->setObjectName(QStringLiteral("paymentParty"));
    m_party->field()->setObjectName(QStringLiteral("paymentPartySearch"));
    m_party->resultList()->setItemDelegate(new RichTextDelegate(m_party->resultList()));
    // A name typed freely names the party; its bills are looked up when the field is left.
    connect(m_party->field(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // The id belonged to the party picked earlier. Left in place, it would go out in body()
        // together with the newly typed name.
        m_partyId.reset();
        m_partyName = text.trimmed();
    });
    connect(m_party->field(), &QLineEdit::editingFinished, this, [this] {
        // A picked party has an id and setParty() has already asked for its bills, so only a typed
        // name needs a lookup here.
        if (!m_partyId && !m_partyName.isEmpty())
            loadBills();
    });
    connect(m_party, &SearchPicker::picked, this, [this](const QJsonObject& party) {
        setParty(party.value(QLatin1String("id")).toInteger(), party.value(QLatin1String("fullName")).toString());
    });
    return m_party;
}

QWidget* PaymentForm::buildFields()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);
    m_date = new QDateEdit(box);
    m_date->setObjectName(QStringLiteral("paymentDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_amount = moneyField(box);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    // textEdited fires for typing, not for setText(), so the amount that applyFocus() writes does
    // not refill the rows and undo its choice of one bill.
    connect(m_amount, &QLineEdit::textEdited, this, &PaymentForm::fillFromAmount);
    m_mode = new QComboBox(box);
    m_mode->setObjectName(QStringLiteral("paymentMode"));
    m_mode->addItems(payments::modes());
    m_reference = new QLineEdit(box);
    m_reference->setObjectName(QStringLiteral("paymentReference"));
    m_reference->setPlaceholderText(QStringLiteral("UTR, cheque or receipt no."));
    m_tds = moneyField(box);
    m_tds->setObjectName(QStringLiteral("paymentTds"));
    connect(m_tds, &QLineEdit::textEdited, this, &PaymentForm::showSummary);
    m_notes = new TextArea(2, box);
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Date"), FieldMark::Required), m_date, {}, box), 0, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Amount"), FieldMark::Required), m_amount, {}, box), 0, 1);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Payment Mode")), m_mode, {}, box), 1, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Reference No.")), m_reference, {}, box), 1, 1);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("TDS deducted"), FieldMark::Optional), m_tds,
                                 QStringLiteral("Tax the customer kept back; it settles the bills too."), box),
                    2, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Notes"), FieldMark::Optional), m_notes, {}, box), 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* PaymentForm::buildBills()
{
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("openBills"));
    box->setStyleSheet(QStringLiteral("#openBills { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    m_billsHeading = roleLabel(QStringLiteral("Open bills"), nullptr, box);
    m_billsHeading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(m_billsHeading);
    m_billsNote = roleLabel(QString(), "muted", box);
    m_billsNote->setWordWrap(true);
    column->addWidget(m_billsNote);
    m_billList = new QVBoxLayout;
    m_billList->setSpacing(6);
    column->addLayout(m_billList);
    m_summary = roleLabel(QString(), nullptr, box);
    m_summary->setObjectName(QStringLiteral("allocationSummary"));
    m_summary->setWordWrap(true);
    m_summary->setStyleSheet(QStringLiteral("font-weight: 600; padding-top: 4px;"));
    column->addWidget(m_summary);
    return box;
}

void PaymentForm::reset(const QString& direction, const QString& today)
{
    m_direction = direction == QLatin1String("out") ? QStringLiteral("out") : QStringLiteral("in");
    m_partyId.reset();
    m_partyName.clear();
    m_focusBill.clear();
    // An answer for the previous party must not fill the fresh form. The handlers that would clear
    // m_loadingBills belong to the request cancelled here, so the flag is cleared by hand.
    m_latest.cancel();
    m_loadingBills = false;
    m_party->setTextQuietly(QString());
    m_party->field()->setPlaceholderText(m_direction == QLatin1String("out") ? QStringLiteral("Search vendors or type a name")
                                                                             : QStringLiteral("Search customers or type a name"));
    m_date->setDate(QDate::fromString(today, Qt::ISODate));
    m_amount->clear();
    m_mode->setCurrentIndex(0);
    m_reference->clear();
    m_tds->clear();
    m_notes->clear();
    // Comes after the amount and the focused bill are cleared, since showBills() acts on both. The
    // note is set afterwards because showBills() writes its own.
    showBills({});
    m_billsNote->setText(QStringLiteral("Choose the party to see what they still owe."));
}

void PaymentForm::setParty(std::optional<qint64> id, const QString& name)
{
    m_partyId = id;
    m_partyName = name.trimmed();
    m_party->setTextQuietly(m_partyName);
    loadBills();
}

void PaymentForm::focusBill(const QString& documentNumber)
{
    m_focusBill = documentNumber;
    // During a load there are no rows to match yet; showBills() applies the stored number when the
    // answer arrives.
    if (!m_loadingBills)
        applyFocus();
}

void PaymentForm::showSingleBill(const QJsonObject& bill)
{
    m_latest.cancel();
    m_loadingBills = false;
    m_focusBill = bill.value(QLatin1String("documentNumber")).toString();
    // Wraps the bill in the shape of an openBills answer so that showBills() can build the row.
    // m_focusBill, set just before, makes it tick the bill and fill in the amount.
    showBills({{QStringLiteral("bills"), QJsonArray{bill}}, {QStringLiteral("billCount"), 1}, {QStringLiteral("totalDue"), bill.value(QLatin1String("balanceDue"))}});
}

// Makes the payment equal to the focused bill's balance and gives it all to that bill, leaving the
// other rows unticked and blank. When no row matches, m_focusBill is kept and the next showBills()
// tries again.
void PaymentForm::applyFocus()
{
    for (const BillRow& r : std::as_const(m_rows)) {
        if (r.bill.value(QLatin1String("documentNumber")).toString() != m_focusBill)
            continue;
        m_amount->setText(amountText(paiseOf(r.bill.value(QLatin1String("balanceDue")))));
        // Without the flag, a tick that changes would run the toggled handler, which fills or
        // clears row amounts itself.
        m_filling = true;
        for (const BillRow& other : std::as_const(m_rows)) {
            const bool mine = other.tick == r.tick;
            other.tick->setChecked(mine);
            other.amount->setText(mine ? m_amount->text() : QString());
        }
        m_filling = false;
        // Cleared once used, so that bills loaded later are filled from the amount and not from an
        // old choice.
        m_focusBill.clear();
    }
    showSummary();
}

void PaymentForm::loadBills()
{
    if (!m_partyId && m_partyName.isEmpty())
        return;
    m_loadingBills = true;
    // The old party's rows go at once, so they cannot be ticked while the new bills load. A
    // pending m_focusBill survives this call, because there is no row to match it.
    showBills({});
    m_billsNote->setText(QStringLiteral("Loading open bills..."));
    m_latest.run(
        this, payments::openBills(m_direction, m_partyId, m_partyName),
        [this](const QJsonObject& answer) {
            m_loadingBills = false;
            showBills(answer);
            Q_EMIT billsLoaded();
        },
        [this](const ApiError& error) {
            m_loadingBills = false;
            showBills({});
            m_billsNote->setText(error.message());
            Q_EMIT billsLoaded();
        });
}

void PaymentForm::showBills(const QJsonObject& answer)
{
    // The tick and the amount are children of the line widget, so deleting that one parent removes
    // the whole row with its connections.
    for (const BillRow& r : std::as_const(m_rows))
        delete r.tick->parentWidget();
    m_rows.clear();
    const QJsonArray bills = answer.value(QLatin1String("bills")).toArray();
    for (const QJsonValue& v : bills) {
        const QJsonObject bill = v.toObject();
        auto* line = new QWidget(this);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        BillRow row{bill, new QCheckBox(line), moneyField(line)};
        row.tick->setText(QStringLiteral("%1  ·  %2").arg(bill.value(QLatin1String("label")).toString(), dayText(bill.value(QLatin1String("date")).toString())));
        auto* due = roleLabel(QStringLiteral("Due ") + rupees(paiseOf(bill.value(QLatin1String("balanceDue")))), "muted", line);
        row.amount->setFixedWidth(120);
        h->addWidget(row.tick, 1);
        h->addWidget(due);
        h->addWidget(row.amount);
        m_billList->addWidget(line);
        // The handlers capture the widget pointers and the balance, not the row, which is a local
        // that ends with this pass of the loop.
        QCheckBox* tick = row.tick;
        QLineEdit* amount = row.amount;
        const qint64 owed = paiseOf(bill.value(QLatin1String("balanceDue")));
        // When this runs the box is already ticked, but a blank amount still counts as 0 in
        // allocatedPaise(). With a payment of 1000 and 700 allocated, 300 is left: a bill owing
        // 500 gets 300, one owing 200 gets 200. With nothing left the bill gets its full balance,
        // and if an amount was typed the summary then reports the excess.
        connect(tick, &QCheckBox::toggled, this, [this, amount, owed](bool on) {
            if (m_filling)
                return;
            if (!on) {
                amount->clear();
            } else if (paiseOfText(amount->text()).value_or(0) == 0) {
                // What the amount typed has left, up to what the bill owes.
                const qint64 left = std::max<qint64>(0, amountPaise() - allocatedPaise());
                const qint64 take = left > 0 ? std::min(left, owed) : owed;
                amount->setText(amountText(take));
            }
            showSummary();
        });
        connect(amount, &QLineEdit::textEdited, this, [this, tick, amount] {
            // Typing "0." on the way to 0.50 is not yet above zero and unticks a ticked box;
            // without the flag the toggled handler would then clear what is being typed.
            m_filling = true;
            tick->setChecked(paiseOfText(amount->text()).value_or(0) > 0);
            m_filling = false;
            showSummary();
        });
        m_rows.append(row);
    }
    const qint64 advance = paiseOf(answer.value(QLatin1String("advance")));
    QString note;
    if (!bills.isEmpty())
        note = QStringLiteral("Oldest first. Ticked bills take the amount in this order.");
    else if (!m_partyName.isEmpty() || m_partyId)
        note = QStringLiteral("No open bills: the whole amount stays on the party's account as an advance.");
    if (advance > 0)
        note += QStringLiteral(" Advance already held: %1.").arg(rupees(advance));
    m_billsNote->setText(note.trimmed());
    m_billsHeading->setText(bills.isEmpty() ? QStringLiteral("Open bills")
                                            : QStringLiteral("Open bills (%1), %2 due").arg(answer.value(QLatin1String("billCount")).toInt())
                                                  .arg(rupees(paiseOf(answer.value(QLatin1String("totalDue"))))));
    // A pending bill choice wins over the typed amount. Otherwise an amount typed before the bills
    // arrived is spread over them now.
    if (!m_focusBill.isEmpty())
        applyFocus();
    else if (amountPaise() > 0)
        fillFromAmount();
    showSummary();
}

// dues is built in row order, so takes[i] belongs to m_rows[i], and takes must have an entry for
// each row. A row given nothing is unticked and blanked, which means that editing the amount
// replaces a split made by hand.
void PaymentForm::fillFromAmount()
{
    QList<qint64> dues;
    for (const BillRow& r : std::as_const(m_rows))
        dues << paiseOf(r.bill.value(QLatin1String("balanceDue")));
    const QList<qint64> takes = payments::fillOldestFirst(dues, amountPaise());
    m_filling = true;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows[i].tick->setChecked(takes[i] > 0);
        m_rows[i].amount->setText(takes[i] > 0 ? amountText(takes[i]) : QString());
    }
    m_filling = false;
    showSummary();
}

qint64 PaymentForm::amountPaise() const { return paiseOfText(m_amount->text()).value_or(0); }

qint64 PaymentForm::allocatedPaise() const
{
    qint64 sum = 0;
    for (const BillRow& r : m_rows)
        if (r.tick->isChecked())
            sum += paiseOfText(r.amount->text()).value_or(0);
    return sum;
}

void PaymentForm::showSummary()
{
    const qint64 amount = amountPaise();
    const qint64 allocated = allocatedPaise();
    // The call is qualified because the new local variable already hides the method inside its own
    // initialiser. Problems are looked for only once an amount above zero is typed, so a fresh
    // form does not open with an error.
    const QString problem = amount > 0 ? PaymentForm::problem() : QString();
    if (!problem.isEmpty()) {
        m_summary->setText(problem);
        m_summary->setStyleSheet(QStringLiteral("font-weight: 600; padding-top: 4px; color: #b93b3b;"));
        return;
    }
    m_summary->setStyleSheet(QStringLiteral("font-weight: 600; padding-top: 4px; color: #0f172a;"));
    if (amount <= 0) {
        m_summary->setText(m_rows.isEmpty() ? QString() : QStringLiteral("Type the amount received to fill the bills, oldest first."));
        return;
    }
    QString text = QStringLiteral("Set against bills: %1").arg(rupees(allocated));
    // problem() has already ruled out an allocation above the amount, so the difference cannot be
    // negative: 1000 paid with 700 allocated shows an advance of 300.
    if (amount > allocated)
        text += QStringLiteral("   ·   Advance: %1").arg(rupees(amount - allocated));
    m_summary->setText(text);
}

QString PaymentForm::problem() const
{
    if (!paiseOfText(m_amount->text()) || amountPaise() <= 0)
        return QStringLiteral("Enter the amount of the payment.");
    // A blank TDS field is accepted and counts as 0. Text that cannot be read has to stop here,
    // because body() would send it as 0.
    if (!m_tds->text().trimmed().isEmpty() && !paiseOfText(m_tds->text()))
        return QStringLiteral("Check the TDS amount.");
    for (const BillRow& r : m_rows) {
        if (!r.tick->isChecked())
            continue;
        const QString label = r.bill.value(QLatin1String("label")).toString();
        const std::optional<qint64> take = paiseOfText(r.amount->text());
        // A ticked row without an amount is refused, because body() would drop it silently.
        if (!take || *take <= 0)
            return QStringLiteral("Enter the amount for %1, or untick it.").arg(label);
        const qint64 owed = paiseOf(r.bill.value(QLatin1String("balanceDue")));
        if (*take > owed)
            return QStringLiteral("%1 owes only %2.").arg(label, rupees(owed));
    }
    // Bills that each stay within their own balance can still add up to too much: 600 and 500
    // against a payment of 1000 make 1100.
    if (allocatedPaise() > amountPaise())
        return QStringLiteral("The bills are given %1, more than the payment of %2.").arg(rupees(allocatedPaise()), rupees(amountPaise()));
    return {};
}

QJsonObject PaymentForm::body() const
{
    QJsonArray allocations;
    for (const BillRow& r : m_rows) {
        // Unticked rows and zero amounts are left out of the allocations. Paise go back to rupees
        // on the way out: 118050 becomes 1180.5.
        const qint64 take = r.tick->isChecked() ? paiseOfText(r.amount->text()).value_or(0) : 0;
        if (take <= 0)
            continue;
        QJsonObject a{{QStringLiteral("amount"), double(take) / 100.0}};
        if (m_direction == QLatin1String("out"))
            a.insert(QStringLiteral("purchaseId"), r.bill.value(QLatin1String("purchaseId")));
        else
            a.insert(QStringLiteral("documentNumber"), r.bill.value(QLatin1String("documentNumber")));
        allocations.append(a);
    }
    // partyId is sent as null when the party is known by name alone; partyName goes along in both
    // cases.
    return {{QStringLiteral("direction"), m_direction},
            {QStringLiteral("date"), m_date->date().toString(Qt::ISODate)},
            {QStringLiteral("amount"), double(amountPaise()) / 100.0},
            {QStringLiteral("tdsAmount"), double(paiseOfText(m_tds->text()).value_or(0)) / 100.0},
            {QStringLiteral("mode"), m_mode->currentText()},
            {QStringLiteral("reference"), m_reference->text().trimmed()},
            {QStringLiteral("notes"), m_notes->toPlainText().trimmed()},
            {QStringLiteral("partyId"), m_partyId ? QJsonValue(*m_partyId) : QJsonValue()},
            {QStringLiteral("partyName"), m_partyName},
            {QStringLiteral("allocations"), allocations}};
}

} // namespace qv
