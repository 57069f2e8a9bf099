/*
 * Shows the business's own profile as a form, loads it from the service and saves it back. Data
 * passes through two functions: fill() cleans a profile with readProfile() and writes it into the
 * widgets, and form() collects the widgets into the JSON that save() sends; the service's answer
 * goes through fill() again. The logo and the shipping address live in members beside the widgets.
 * Loading and refused logos are reported under the heading, the outcome of a save below the
 * buttons. The widgets must be built before fill() runs, and the form controller before a message
 * is shown through it.
 */
#include "settings/CompanyDetailsPage.h"

#include "common/ButtonText.h"
#include "common/Card.h"
#include "common/StateChoice.h"
#include "common/FormLayout.h"
#include "common/ImageChooser.h"
#include "common/TextArea.h"
#include "gst/Engine.h"
#include "service/ApiError.h"
#include "service/CompanyProfileApi.h"
#include "session/AuthStore.h"

#include "gst/Gstin.h"
#include "gst/States.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// That is 2,097,152 bytes. The refusal text in buildDetails() states the 2 MB separately and has
// to change with it.
constexpr qint64 kLogoLimit = 2 * 1024 * 1024;

// A label beside a one-line field, centred on the field's height (form rows align labels at the top).
QLabel* rowLabel(const QString& text, FieldMark mark, QWidget* field, QWidget* parent)
{
    QLabel* label = fieldLabel(text, mark, parent);
    // Polishing applies the style first; otherwise the size hint could be that of an unstyled
    // field and the label would not match its height.
    field->ensurePolished();
    label->setMinimumHeight(field->sizeHint().height());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setBuddy(field);
    return label;
}

} // namespace

CompanyDetailsPage::CompanyDetailsPage(const ViewContext& context, QWidget* parent)
    : SettingsPage(context.auth, QStringLiteral("company"), parent)
{
    QWidget* page = column()->parentWidget();
    auto* title = new QLabel(QStringLiteral("Company Details"), page);
    title->setProperty("role", "heading");
    m_headerLine = new QLabel(page);
    m_headerLine->setProperty("role", "muted");
    column()->addWidget(title);
    column()->addWidget(m_headerLine);
    addMessageLine();
    buildDetails(page);
    buildAddressAndActions(page);

    // Gives the form its defaults before the service has answered: the dialling code +91, the
    // first registration type and, with no State known, the first State entry.
    fill(readProfile({}));
    // The line under the title follows the held user, so the company name merged in by save()
    // shows there without a further call.
    if (context.auth)
        connect(context.auth, &AuthStore::userChanged, this, &CompanyDetailsPage::updateHeader);
    updateHeader();
    load();
}

// Builds the upper card. The one-line inputs go into m_fields; the logo, the dialling code, the
// State and the registration type have members of their own, because fill() and form() must treat
// them differently.
void CompanyDetailsPage::buildDetails(QWidget* page)
{
    auto* details = new Card(page);
    auto* grid = new QFormLayout;
    grid->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(14);
    grid->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    details->body()->addLayout(grid);

    m_logo = new ImageChooser(details);
    m_logo->setOfferedTypes({QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/jpg"),
                             QStringLiteral("image/webp")});
    m_logo->setSizeLimit(kLogoLimit, QStringLiteral("Please upload a logo smaller than 2 MB."));
    m_logo->setNotImageMessage(QStringLiteral("Please upload a PNG or JPEG image."));
    m_logo->setPreviewSize(156, 104);
    m_logo->setPreviewAccessibleName(QStringLiteral("Company logo preview"));
    m_logo->setRemoveText(QStringLiteral("Remove logo"));
    grid->addRow(fieldLabel(QStringLiteral("Company Logo :"), FieldMark::None, details), m_logo);

    // Adds a labelled input and registers it under its JSON name. fill() then sets it without
    // further code, but form() has its own list of names, so a new field must be added there as
    // well to be sent.
    auto addText = [&](const QString& name, const QString& label, const QString& placeholder, FieldMark mark) {
        auto* edit = new QLineEdit(details);
        edit->setPlaceholderText(placeholder);
        edit->setObjectName(name);
        m_fields.insert(name, edit);
        grid->addRow(rowLabel(label, mark, edit, details), edit);
        return edit;
    };
    addText(QStringLiteral("tradeBrandName"), QStringLiteral("Trade/Brand Name :"), QStringLiteral("Trade / Brand Name"), FieldMark::Required);
    addText(QStringLiteral("companyName"), QStringLiteral("Company Name :"), QStringLiteral("Company Name"), FieldMark::Required);

    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(8);
    m_phoneCode = new QComboBox(details);
    m_phoneCode->setObjectName(QStringLiteral("phoneCountryCode"));
    m_phoneCode->setAccessibleName(QStringLiteral("Dialling code"));
    m_phoneCode->addItems({QStringLiteral("+91"), QStringLiteral("+1"), QStringLiteral("+44")});
    m_phoneCode->setFixedWidth(104);
    // Built by hand instead of with addText(), because this row holds two widgets. The phone input
    // still goes into m_fields, and as it is the label's buddy, the combo box beside it needs the
    // accessible name given above.
    auto* phone = new QLineEdit(details);
    phone->setObjectName(QStringLiteral("phone"));
    phone->setPlaceholderText(QStringLiteral("Company Phone"));
    m_fields.insert(QStringLiteral("phone"), phone);
    phoneRow->addWidget(m_phoneCode);
    phoneRow->addWidget(phone, 1);
    grid->addRow(rowLabel(QStringLiteral("Company Phone :"), FieldMark::None, phone, details), phoneRow);

    QLineEdit* email = addText(QStringLiteral("email"), QStringLiteral("Company Email :"), QStringLiteral("Company Email"), FieldMark::None);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QLineEdit* gstin = addText(QStringLiteral("gstin"), QStringLiteral("GSTIN :"), QStringLiteral("GSTIN"), FieldMark::None);
    // The business's State decides whether a bill is intra- or inter-State; a GSTIN names it.
    m_state = stateChoice(details);
    grid->addRow(rowLabel(QStringLiteral("State :"), FieldMark::None, m_state, details), m_state);
    // textEdited fires for the user's typing but not for setText(), so fill() can set a GSTIN
    // without overriding the stored State.
    connect(gstin, &QLineEdit::textEdited, this, [this](const QString& text) {
        // findData() gives -1 for a code that is not in the list, and entry 0 is the fallback that
        // fill() uses. Neither replaces the State already chosen, so a number that names no State
        // yet changes nothing.
        const int index = m_state->findData(gst::gstinStateCode(text));
        if (index > 0)
            m_state->setCurrentIndex(index);
    });
    addText(QStringLiteral("panNumber"), QStringLiteral("PAN Number :"), QStringLiteral("PAN Number"), FieldMark::None);
    m_registration = new QComboBox(details);
    m_registration->setObjectName(QStringLiteral("registrationType"));
    m_registration->addItems(gst::registrationTypes());
    // The tooltips are tied to positions 1 and 2 of gst::registrationTypes(), so reordering that
    // list would put them on the wrong entries.
    m_registration->setItemData(1, QStringLiteral("Bills of supply without tax, with the composition declaration"), Qt::ToolTipRole);
    m_registration->setItemData(2, QStringLiteral("Bills of supply without tax or GSTIN"), Qt::ToolTipRole);
    grid->addRow(rowLabel(QStringLiteral("GST Registration :"), FieldMark::None, m_registration, details), m_registration);
    column()->addWidget(details);
}

// Builds the address and documents cards and the buttons, then the form controller and the logo's
// connections. It uses m_logo, so buildDetails() has to run first.
void CompanyDetailsPage::buildAddressAndActions(QWidget* page)
{
    auto* addressCard = new Card(page, QStringLiteral("Address"));
    auto* addressLabel = fieldLabel(QStringLiteral("Business Address :"), FieldMark::None, addressCard);
    addressCard->body()->addWidget(addressLabel);
    m_address = new TextArea(5, addressCard);
    m_address->setObjectName(QStringLiteral("billingAddress"));
    m_address->setPlaceholderText(QStringLiteral("Enter your business address"));
    addressLabel->setBuddy(m_address);
    addressCard->body()->addWidget(m_address);
    column()->addWidget(addressCard);

    auto* documentsCard = new Card(page, QStringLiteral("Documents"));
    m_upiQr = new QCheckBox(QStringLiteral("Print a UPI QR code beside the bank details"), documentsCard);
    m_upiQr->setObjectName(QStringLiteral("upiQrOnPdf"));
    documentsCard->body()->addWidget(m_upiQr);
    auto* upiHint = new QLabel(QStringLiteral("Customers scan it to pay the document's total. It is printed on documents whose bank account has a UPI ID."),
                               documentsCard);
    upiHint->setProperty("role", "muted");
    upiHint->setWordWrap(true);
    documentsCard->body()->addWidget(upiHint);
    m_turnover = new QCheckBox(QStringLiteral("Turnover above ₹5 crore last year"), documentsCard);
    m_turnover->setObjectName(QStringLiteral("turnoverAboveFiveCrore"));
    documentsCard->body()->addWidget(m_turnover);
    auto* turnoverHint = new QLabel(QStringLiteral("GST returns then ask for HSN codes of 6 digits on every line instead of 4."), documentsCard);
    turnoverHint->setProperty("role", "muted");
    turnoverHint->setWordWrap(true);
    documentsCard->body()->addWidget(turnoverHint);
    column()->addWidget(documentsCard);

    // Save and Cancel side by side; the form's message under them, starting below Save.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_save = new QPushButton(buttonText(QStringLiteral("Save & Update")), page);
    m_save->setProperty("variant", "primary");
    connect(m_save, &QPushButton::clicked, this, &CompanyDetailsPage::save);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), page);
    // Leaves the page without saving; what was typed is not sent.
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT navigate(QStringLiteral("sales")); });
    actions->addWidget(m_save);
    actions->addWidget(m_cancel);
    actions->addStretch(1);
    column()->addLayout(actions);
    auto* message = new MessageLine(page);
    column()->addWidget(message);
    column()->addStretch(1);

    m_form = new FormController(page, message);
    m_form->watch(page);
    // The second way into save() beside the button's click. Should both arrive for one action, the
    // m_saving test drops the later one.
    connect(m_form, &FormController::submitRequested, this, &CompanyDetailsPage::save);
    // A refused file is said under the page's header, where the page's errors stand.
    connect(m_logo, &ImageChooser::refused, this, [this](const QString& why) { setErrorText(why); });
    // m_logoUrl, not the chooser, is what form() sends, so each choice must be copied here. A new
    // image also makes the earlier refusal and the last save's message out of date.
    connect(m_logo, &ImageChooser::imageChosen, this, [this](const QString& url) {
        m_logoUrl = url;
        setErrorText(QString());
        m_form->clearMessage();
    });
    connect(m_logo, &ImageChooser::removed, this, [this] {
        m_logoUrl.clear();
        m_logo->setDataUrl(QString());
        // Removing the logo makes "saved successfully" untrue for what is on screen, so that
        // message goes; the error of a failed save stays.
        if (formMessage()->kind() == MessageLine::Kind::Success)
            m_form->clearMessage();
    });
}

// Usable only after buildAddressAndActions() has created m_form; the logo's handler calls it
// later, in answer to the user.
MessageLine* CompanyDetailsPage::formMessage() const { return m_form->messages(); }

// Gives null for a name that is not in m_fields. The combo boxes, the address and the checkboxes
// are not found here.
QLineEdit* CompanyDetailsPage::field(const QString& name) const { return m_fields.value(name); }

// Brings a profile from the service into the shape the form expects. The listed fields become
// strings and the two switches booleans, with missing ones empty or false; other keys are dropped.
// An empty object is valid input and yields the defaults.
QJsonObject CompanyDetailsPage::readProfile(const QJsonObject& profile)
{
    QJsonObject out;
    // A value of another type counts as missing: a phone sent as the number 98765 becomes an empty
    // string, not "98765".
    for (const QString& f : companyProfile::kFieldOrder)
        out.insert(f, profile.value(f).isString() ? profile.value(f).toString() : QString());
    out.insert(QStringLiteral("upiQrOnPdf"), profile.value(QLatin1String("upiQrOnPdf")).toBool());
    // An unknown or empty type is replaced by the first one, because the combo box can select only
    // an entry it holds.
    if (!gst::registrationTypes().contains(out.value(QLatin1String("registrationType")).toString()))
        out.insert(QStringLiteral("registrationType"), gst::registrationTypes().first());
    out.insert(QStringLiteral("turnoverAboveFiveCrore"), profile.value(QLatin1String("turnoverAboveFiveCrore")).toBool());
    if (out.value(QLatin1String("phoneCountryCode")).toString().isEmpty())
        out.insert(QStringLiteral("phoneCountryCode"), QStringLiteral("+91"));
    return out;
}

// The counterpart of fill(). Texts are taken as typed, and each name must be a key of m_fields, as
// the pointer is used unchecked.
QJsonObject CompanyDetailsPage::form() const
{
    QJsonObject out;
    out.insert(QStringLiteral("logoUrl"), m_logoUrl);
    for (const char* name : {"tradeBrandName", "companyName", "phone", "email", "gstin", "panNumber"})
        out.insert(QLatin1String(name), m_fields.value(QLatin1String(name))->text());
    out.insert(QStringLiteral("phoneCountryCode"), m_phoneCode->currentText());
    out.insert(QStringLiteral("stateCode"), m_state->currentData().toString());
    out.insert(QStringLiteral("billingAddress"), m_address->toPlainText());
    // Has no input on the page; the value comes from the last fill() or from save().
    out.insert(QStringLiteral("shippingAddress"), m_shippingAddress);
    out.insert(QStringLiteral("upiQrOnPdf"), m_upiQr->isChecked());
    out.insert(QStringLiteral("registrationType"), m_registration->currentText());
    out.insert(QStringLiteral("turnoverAboveFiveCrore"), m_turnover->isChecked());
    return out;
}

// Replaces everything in the form, unsaved typing included. It runs with the defaults, with the
// loaded profile and with the answer to a save, and cleans its input itself, so callers may pass
// the service's object as it is.
void CompanyDetailsPage::fill(const QJsonObject& profile)
{
    const QJsonObject p = readProfile(profile);
    m_logoUrl = p.value(QLatin1String("logoUrl")).toString();
    m_logo->setDataUrl(m_logoUrl);
    // The keys of m_fields are the profile's field names, so one loop serves all the one-line
    // inputs.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(p.value(it.key()).toString());
    // A stored prefix outside the offered three stays selectable and is sent back unchanged.
    const QString code = p.value(QLatin1String("phoneCountryCode")).toString();
    if (m_phoneCode->findText(code) < 0)
        m_phoneCode->addItem(code);
    // On a combo box that is not editable this selects an existing entry and otherwise does
    // nothing, which is why a missing code is added first.
    m_phoneCode->setCurrentText(code);
    m_address->setPlainText(p.value(QLatin1String("billingAddress")).toString());
    m_shippingAddress = p.value(QLatin1String("shippingAddress")).toString();
    m_upiQr->setChecked(p.value(QLatin1String("upiQrOnPdf")).toBool());
    m_registration->setCurrentText(p.value(QLatin1String("registrationType")).toString());
    // The stored State wins; the GSTIN is asked only when no usable code is stored. With an empty
    // stateCode and a GSTIN of State 27, the entry for 27 is selected.
    QString state = gst::normalizeStateCode(p.value(QLatin1String("stateCode")).toString());
    if (state.isEmpty())
        state = gst::gstinStateCode(p.value(QLatin1String("gstin")).toString());
    // An unknown code gives -1, which would leave the box with no selection; max() turns it into
    // the first entry.
    m_state->setCurrentIndex(std::max(0, m_state->findData(state)));
    m_turnover->setChecked(p.value(QLatin1String("turnoverAboveFiveCrore")).toBool());
}

// Takes the company name, else the user's full name, else a fixed text, so the line is not blank.
// Without an AuthStore, or with nobody signed in, the user is an empty object and the fixed text
// is used.
void CompanyDetailsPage::updateHeader()
{
    const QJsonObject user = auth() ? auth()->user() : QJsonObject();
    QString line = user.value(QLatin1String("companyName")).toString();
    if (line.isEmpty())
        line = user.value(QLatin1String("fullName")).toString();
    if (line.isEmpty())
        line = QStringLiteral("Business profile");
    m_headerLine->setText(line);
}

// Ending the load clears the line only if it still shows an info message, so an error put there in
// the meantime, such as a refused logo, stays readable.
void CompanyDetailsPage::setLoading(bool loading)
{
    m_loading = loading;
    if (loading)
        messageLine()->showInfo(QStringLiteral("Loading company details..."));
    else if (messageLine()->kind() == MessageLine::Kind::Info)
        messageLine()->clear();
}

// Cancel is locked together with Save, so that it cannot be used to leave the page while the
// request is under way.
void CompanyDetailsPage::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setText(buttonText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save & Update")));
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
}

void CompanyDetailsPage::load()
{
    setLoading(true);
    // Both continuations have the page as their context: they run on its thread and are dropped if
    // the page is destroyed before the answer comes.
    companyProfile::getCompanyProfile()
        .then(this,
              [this](const QJsonObject& answer) {
                  fill(answer.value(QLatin1String("profile")).toObject());
                  setLoading(false);
              })
        .onFailed(this, [this](const ApiError& e) {
            // The loading text is taken away first, then the reason for the failure takes its
            // place on the line. The form keeps what it held before.
            setLoading(false);
            setErrorText(e.message());
        });
}

// Sends the whole form, not only what changed. begin() is paired with finish() on success and on
// an ApiError, and setSaving(false) comes before the message in both, so the buttons work again by
// the time the result shows.
void CompanyDetailsPage::save()
{
    if (m_saving)
        return;
    m_form->begin(m_save);
    setSaving(true);
    setErrorText(QString());
    m_form->clearMessage();
    // The page has a single address box, so the shipping address is set to the same text on each
    // save. This has to come before form(), which reads the member.
    m_shippingAddress = m_address->toPlainText();
    companyProfile::saveCompanyProfile(form())
        .then(this,
              [this](const QJsonObject& answer) {
                  // Shows the profile as the service returned it, which may differ from what was
                  // typed.
                  fill(answer.value(QLatin1String("profile")).toObject());
                  // Merges the returned user fields into the session, which also refreshes the
                  // line under the title. Without an AuthStore the save still completes.
                  if (auth())
                      auth()->updateUserProfile(answer.value(QLatin1String("user")).toObject());
                  setSaving(false);
                  m_form->showSuccess(QStringLiteral("Company details saved successfully."));
                  m_form->finish();
              })
        .onFailed(this, [this](const ApiError& e) {
            setSaving(false);
            m_form->showError(e.message());
            m_form->finish();
        });
}

} // namespace qv
