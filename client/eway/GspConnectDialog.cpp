/*
 * Leads the user through three pages in one panel: provider details, user name and password, and a
 * closing summary. The constructor builds all the pages up front; setStep then decides which one
 * shows, recolours the step marks and rewrites the summary from m_status. Control runs from
 * openFor through proceed to submit, and the last two check their own page's fields before moving
 * on. submit sends what form() gathers, and the answer replaces m_status, which must be stored
 * before setStep reads it.
 */
#include "eway/GspConnectDialog.h"

#include "common/FormLayout.h"
#include "eway/EWayRules.h"
#include "common/Styled.h"
#include "service/ApiError.h"
#include "service/EWayBillsApi.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The variant is a dynamic property that a style sheet can select on; null leaves it unset.
QPushButton* button(const QString& text, const char* variant, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    if (variant)
        b->setProperty("variant", variant);
    return b;
}

// The stretch between the two lists pushes `right` to the far edge even when `left` is empty.
// Adding the buttons to this layout also makes them children of the row widget, whatever parent
// they were created with.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 8, 0, 0);
    for (QWidget* b : left)
        h->addWidget(b);
    h->addStretch(1);
    for (QWidget* b : right)
        h->addWidget(b);
    return w;
}

// "* GSP Username :" with a bold asterisk.
QLabel* starredLabel(const QString& text, QWidget* parent)
{
    // The bold tag makes the whole label rich text, so the caption is escaped; a "<" or "&" in it
    // would otherwise be read as markup.
    auto* l = new QLabel(QStringLiteral("<b>*</b> ") + text.toHtmlEscaped(), parent);
    l->setProperty("role", "fieldLabel");
    return l;
}

} // namespace

GspConnectDialog::GspConnectDialog(QWidget* host)
    : ModalDialog(host, 640)
{
    setObjectName(QStringLiteral("gspConnectDialog"));
    setTitle(QStringLiteral("Connecting to E-way Bill Portal"));
    QVBoxLayout* body = bodyLayout();
    m_caption = roleLabel(QStringLiteral("E-way Bill GSP Login"), "subheading", panel());
    body->addWidget(m_caption);
    body->addWidget(buildSteps());
    // One step shown at a time; the hidden ones take no room, so the dialog is as tall as the step.
    for (QWidget* page : {buildDetails(), buildLogin(), buildDone()}) {
        // The builders run in the order written, so m_pages holds details, login and done at 0, 1
        // and 2. setStep depends on this: step 2 shows index 1.
        page->setParent(panel());
        body->addWidget(page);
        m_pages << page;
    }
    // Its own line at the foot, kept while empty: a message never squeezes the fields above.
    m_message = new MessageLine(panel());
    m_message->setObjectName(QStringLiteral("gspDialogMessage"));
    body->addWidget(m_message);
    // Must come after the builders, since setStep writes to labels on the done page that are null
    // until then.
    setStep(1);
}

QWidget* GspConnectDialog::buildSteps()
{
    auto* w = new QWidget(panel());
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 6, 0, 10);
    h->setSpacing(8);
    const QStringList names{QStringLiteral("Add GSP Details"), QStringLiteral("E-way Bill GSP Login"), QStringLiteral("Done")};
    for (int i = 0; i < names.size(); ++i) {
        // A line goes before each step but the first, so three steps get two lines. They alone
        // have a stretch factor and share the spare width.
        if (i) {
            auto* line = new QFrame(w);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #d1d9e6;"));
            h->addWidget(line, 1);
        }
        auto* mark = new QLabel(QString::number(i + 1), w);
        mark->setAlignment(Qt::AlignCenter);
        // The side of 26 goes with the 13px radius in setStep: half the side makes the mark a
        // circle, so change both together.
        mark->setFixedSize(26, 26);
        auto* text = new QLabel(names[i], w);
        QFont bold = text->font();
        bold.setBold(true);
        text->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(names[i]) + 6); // room for the active step's bold
        // Appended in pairs, because setStep uses one index for both lists.
        m_marks << mark;
        m_markTexts << text;
        h->addWidget(mark);
        h->addWidget(text);
    }
    return w;
}

QWidget* GspConnectDialog::buildDetails()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    v->addWidget(roleLabel(QStringLiteral("Enter GSP Details"), "subheading", page));
    m_provider = new QComboBox(page);
    // The second argument is the key form() sends; the caption is only for display.
    m_provider->addItem(QStringLiteral("ClearTax"), QStringLiteral("cleartax"));
    m_provider->addItem(QStringLiteral("Vayana"), QStringLiteral("vayana"));
    m_provider->addItem(QStringLiteral("Custom GSP"), QStringLiteral("custom"));
    m_gstin = new QLineEdit(page);
    m_gstin->setPlaceholderText(QStringLiteral("Your registered GSTIN"));
    m_baseUrl = new QLineEdit(page);
    m_baseUrl->setPlaceholderText(QStringLiteral("https://sandbox."));
    m_path = new QLineEdit(page);
    m_path->setPlaceholderText(QStringLiteral("/generate or provider route"));
    m_cancelPath = new QLineEdit(page);
    m_cancelPath->setPlaceholderText(QStringLiteral("/cancel or provider route"));
    // Two fields a row: the five fit a 640-high window with room for the message.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Provider")), m_provider), 0, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("GSTIN")), m_gstin), 0, 1);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("GSP Base URL")), m_baseUrl), 1, 0, 1, 2);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Generate E-way Bill API Path")), m_path), 2, 0);
    // Marked optional to match proceed, which does not ask for the cancel path.
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Cancel E-way Bill API Path"), FieldMark::Optional), m_cancelPath), 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    m_cancel = button(QStringLiteral("Cancel"), "secondary", page);
    m_proceed = button(QStringLiteral("Proceed to GSP Login →"), "primary", page);
    connect(m_cancel, &QPushButton::clicked, this, &GspConnectDialog::requestClose);
    connect(m_proceed, &QPushButton::clicked, this, &GspConnectDialog::proceed);
    v->addWidget(row(page, {}, {m_cancel, m_proceed}));
    return page;
}

QWidget* GspConnectDialog::buildLogin()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto* heading = roleLabel(QStringLiteral("Enter GSP Username and Password from the E-way Bill Portal"), "subheading", page);
    heading->setWordWrap(true);
    v->addWidget(heading);
    m_username = new QLineEdit(page);
    m_username->setPlaceholderText(QStringLiteral("GSP Username"));
    m_password = new QLineEdit(page);
    m_password->setPlaceholderText(QStringLiteral("GSP Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_toggle = button(QStringLiteral("Show"), "link", page);
    // Without a focus policy, a click on the toggle leaves the cursor in the password field, and
    // Tab passes over the button.
    m_toggle->setFocusPolicy(Qt::NoFocus);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // The caption names what the next click will do, so hiding the text brings back "Show".
        const bool shown = m_password->echoMode() == QLineEdit::Normal;
        m_password->setEchoMode(shown ? QLineEdit::Password : QLineEdit::Normal);
        m_toggle->setText(shown ? QStringLiteral("Show") : QStringLiteral("Hide"));
    });
    auto* passwordRow = new QWidget(page);
    auto* ph = new QHBoxLayout(passwordRow);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->addWidget(m_password, 1);
    ph->addWidget(m_toggle);
    v->addWidget(stackedField(starredLabel(QStringLiteral("GSP Username :"), page), m_username));
    v->addWidget(stackedField(starredLabel(QStringLiteral("GSP Password :"), page), passwordRow));
    m_back = button(QStringLiteral("← Go Back"), "secondary", page);
    m_connect = button(QStringLiteral("Proceed to Generate E-way Bill →"), "primary", page);
    connect(m_back, &QPushButton::clicked, this, [this] { setStep(1); });
    connect(m_connect, &QPushButton::clicked, this, &GspConnectDialog::submit);
    // Return does not go through m_connect, so disabling that button cannot stop a second request;
    // submit checks m_connecting itself.
    connect(m_password, &QLineEdit::returnPressed, this, &GspConnectDialog::submit);
    v->addWidget(row(page, {m_back}, {m_connect}));
    return page;
}

QWidget* GspConnectDialog::buildDone()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    m_doneHeading = roleLabel(QStringLiteral("E-way Bill GSP Connected"), "subheading", page);
    v->addWidget(m_doneHeading);
    m_connectedText = roleLabel(QString(), "muted", page);
    m_connectedText->setWordWrap(true);
    v->addWidget(m_connectedText);
    m_done = button(QStringLiteral("Done"), "primary", page);
    connect(m_done, &QPushButton::clicked, this, &GspConnectDialog::requestClose);
    v->addWidget(row(page, {}, {m_done}));
    return page;
}

// Takes 1 to 3. The summary is rewritten on every call, even while its page is hidden, so a caller
// with a new status stores it in m_status first.
void GspConnectDialog::setStep(int step)
{
    m_step = step;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == step - 1);
    for (int i = 0; i < m_marks.size(); ++i) {
        const bool active = i + 1 == step;
        const bool done = i + 1 < step;
        // At step 3 the marks read ✓, 2, 3: both passed steps are green, but only the first swaps
        // its number for a tick.
        m_marks[i]->setText(done && i == 0 ? QStringLiteral("✓") : QString::number(i + 1));
        const QString fill = active ? QStringLiteral("#2563eb") : done ? QStringLiteral("#16a34a") : QStringLiteral("#e5e7eb");
        const QString ink = active || done ? QStringLiteral("white") : QStringLiteral("#475569");
        m_marks[i]->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 13px; font-weight: 700;").arg(fill, ink));
        m_markTexts[i]->setStyleSheet(active ? QStringLiteral("font-weight: 700; color: #111827;") : QStringLiteral("color: #64748b;"));
        m_marks[i]->setProperty("state", active ? "active" : done ? "done" : "");
    }
    // Missing keys read as empty text and false, so a status without "verified" gets the "Details
    // Saved" heading and the extra sentence about the first e-way bill.
    const QString provider = eway::providerName(m_status.value(QLatin1String("provider")).toString());
    const bool verified = m_status.value(QLatin1String("verified")).toBool();
    m_doneHeading->setText(verified ? QStringLiteral("E-way Bill GSP Connected") : QStringLiteral("E-way Bill GSP Details Saved"));
    m_connectedText->setText(QStringLiteral("%1 is configured for %2.").arg(provider, m_status.value(QLatin1String("gstin")).toString())
                             + (verified ? QString() : QStringLiteral(" %1 checks the username and password with the first e-way bill.").arg(provider)));
    // The pages differ in height, so a panel already on screen is laid out again. openFor calls
    // this before open(), when there is nothing on screen to adjust.
    if (isOpen())
        layoutPanel();
}

void GspConnectDialog::openFor(const QJsonObject& status)
{
    m_status = status;
    setMessage(QString());
    const std::pair<QLineEdit*, const char*> copied[] = {
        {m_baseUrl, "baseUrl"}, {m_gstin, "gstin"}, {m_path, "generatePath"}, {m_cancelPath, "cancelPath"}};
    for (const auto& [field, key] : copied) {
        // Only a non-empty value overwrites its field, so a status lacking a key keeps what was
        // typed at an earlier opening.
        const QString value = status.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            field->setText(value);
    }
    setStep(status.value(QLatin1String("configured")).toBool() ? 3 : 1);
    open();
}

// Text goes out as typed: proceed and submit trim only to test for emptiness, so outer spaces stay
// in the values. After a successful connect the password here is empty.
QJsonObject GspConnectDialog::form() const
{
    return QJsonObject{{QStringLiteral("provider"), m_provider->currentData().toString()}, {QStringLiteral("baseUrl"), m_baseUrl->text()},
                       {QStringLiteral("generatePath"), m_path->text()},                {QStringLiteral("cancelPath"), m_cancelPath->text()},
                       {QStringLiteral("gstin"), m_gstin->text()},                       {QStringLiteral("username"), m_username->text()},
                       {QStringLiteral("password"), m_password->text()}};
}

QString GspConnectDialog::message() const { return m_message->text(); }
bool GspConnectDialog::messageIsError() const { return m_message->kind() == MessageLine::Kind::Error; }

// An empty text clears the line whatever `failed` says. The signal goes out on every call, so a
// refused proceed emits twice: first the empty text, then the error.
void GspConnectDialog::setMessage(const QString& text, bool failed)
{
    if (text.isEmpty())
        m_message->clear();
    else if (failed)
        m_message->showError(text);
    else
        m_message->showSuccess(text);
    Q_EMIT messageChanged(text, failed);
}

void GspConnectDialog::proceed()
{
    setMessage(QString());
    if (m_baseUrl->text().trimmed().isEmpty() || m_path->text().trimmed().isEmpty() || m_gstin->text().trimmed().isEmpty()) {
        setMessage(QStringLiteral("Enter GSP base URL, generate path, and GSTIN."), true);
        return;
    }
    setStep(2);
    m_username->setFocus();
}

// Each call with true needs a later one with false, or the buttons stay disabled and submit keeps
// returning early. The idle caption repeats the one in buildLogin; change both together.
void GspConnectDialog::setConnecting(bool connecting)
{
    m_connecting = connecting;
    setBusy(connecting);
    m_connect->setEnabled(!connecting);
    m_back->setEnabled(!connecting);
    m_connect->setText(connecting ? QStringLiteral("Connecting...") : QStringLiteral("Proceed to Generate E-way Bill →"));
}

void GspConnectDialog::submit()
{
    if (m_connecting)
        return;
    setMessage(QString());
    // The password is not trimmed, as spaces may belong to it: three spaces pass here as a
    // password but not as a user name.
    if (m_username->text().trimmed().isEmpty() || m_password->text().isEmpty()) {
        setMessage(QStringLiteral("Enter GSP username and password."), true);
        return;
    }
    setConnecting(true);
    // The dialog is the context of both handlers, so they run in its thread and are dropped if it
    // is destroyed before the answer arrives.
    ewaybills::connectGsp(form())
        .then(this,
              [this](const QJsonObject& answer) {
                  setConnecting(false);
                  // Stored before setStep(3), which builds the summary from it. An answer with no
                  // "gsp" object leaves an empty status.
                  m_status = answer.value(QLatin1String("gsp")).toObject();
                  m_password->clear(); // held no longer than needed
                  setStep(3);
                  // "Connected" only once the provider has taken the details; the service says which.
                  const QString said = answer.value(QLatin1String("message")).toString();
                  setMessage(!said.isEmpty() ? said
                                 : m_status.value(QLatin1String("verified")).toBool() ? QStringLiteral("E-way Bill GSP connected.")
                                                                                     : QStringLiteral("E-way Bill GSP details saved."));
                  // Emitted last, so a receiver that asks for step() or message() sees the
                  // finished state.
                  Q_EMIT connected(m_status);
              })
        .onFailed(this, [this](const ApiError& error) {
            // The step, m_status and the typed values stay as they were, the password included, so
            // the user can correct them and submit again.
            setConnecting(false);
            setMessage(error.message(), true);
        });
}

} // namespace qv
