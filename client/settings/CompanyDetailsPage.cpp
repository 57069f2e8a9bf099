#include "settings/CompanyDetailsPage.h"

#include "common/ButtonText.h"
#include "common/Card.h"
#include "common/ImageChooser.h"
#include "service/ApiError.h"
#include "service/CompanyProfileApi.h"
#include "session/AuthStore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr qint64 kLogoLimit = 2 * 1024 * 1024;

QLabel* formLabel(const QString& html, QWidget* parent)
{
    auto* label = new QLabel(html, parent);
    label->setProperty("role", "fieldLabel");
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

CompanyDetailsPage::CompanyDetailsPage(AuthStore* auth, QWidget* parent)
    : SettingsPage(auth, QStringLiteral("company"), parent)
{
    QWidget* page = column()->parentWidget();
    auto* title = new QLabel(QStringLiteral("Company Details"), page);
    title->setProperty("role", "heading");
    m_headerLine = new QLabel(page);
    m_headerLine->setProperty("role", "muted");
    column()->addWidget(title);
    column()->addWidget(m_headerLine);
    column()->addWidget(errorLine());
    m_loadingLine = new QLabel(QStringLiteral("Loading company details..."), page);
    m_loadingLine->setProperty("role", "info");
    m_loadingLine->hide();
    column()->addWidget(m_loadingLine);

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
    connect(m_logo, &ImageChooser::refused, this, [this](const QString& message) { setErrorText(message); });
    connect(m_logo, &ImageChooser::imageChosen, this, [this](const QString& url) {
        m_logoUrl = url;
        setErrorText(QString());
        setSuccessText(QString());
    });
    connect(m_logo, &ImageChooser::removed, this, [this] {
        m_logoUrl.clear();
        m_logo->setDataUrl(QString());
        setSuccessText(QString());
    });
    grid->addRow(formLabel(QStringLiteral("Company Logo :"), details), m_logo);

    auto addText = [&](const QString& name, const QString& label, const QString& placeholder, bool required) {
        auto* edit = new QLineEdit(details);
        edit->setPlaceholderText(placeholder);
        edit->setObjectName(name);
        m_fields.insert(name, edit);
        grid->addRow(formLabel(required ? requiredLabel(label) : label.toHtmlEscaped(), details), edit);
        return edit;
    };
    addText(QStringLiteral("tradeBrandName"), QStringLiteral("Trade/Brand Name :"), QStringLiteral("Trade / Brand Name"), true);
    addText(QStringLiteral("companyName"), QStringLiteral("Company Name :"), QStringLiteral("Company Name"), true);

    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(8);
    m_phoneCode = new QComboBox(details);
    m_phoneCode->setObjectName(QStringLiteral("phoneCountryCode"));
    m_phoneCode->addItems({QStringLiteral("+91"), QStringLiteral("+1"), QStringLiteral("+44")});
    m_phoneCode->setFixedWidth(96);
    auto* phone = new QLineEdit(details);
    phone->setObjectName(QStringLiteral("phone"));
    phone->setPlaceholderText(QStringLiteral("Company Phone"));
    m_fields.insert(QStringLiteral("phone"), phone);
    phoneRow->addWidget(m_phoneCode);
    phoneRow->addWidget(phone, 1);
    grid->addRow(formLabel(QStringLiteral("Company Phone :"), details), phoneRow);

    QLineEdit* email = addText(QStringLiteral("email"), QStringLiteral("Company Email :"), QStringLiteral("Company Email"), false);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    addText(QStringLiteral("gstin"), QStringLiteral("GSTIN :"), QStringLiteral("GSTIN"), false);
    addText(QStringLiteral("panNumber"), QStringLiteral("PAN Number :"), QStringLiteral("PAN Number"), false);
    column()->addWidget(details);

    auto* addressCard = new Card(page, QStringLiteral("Address"));
    addressCard->body()->addWidget(formLabel(QStringLiteral("Business Address :"), addressCard));
    m_address = new QPlainTextEdit(addressCard);
    m_address->setObjectName(QStringLiteral("billingAddress"));
    m_address->setPlaceholderText(QStringLiteral("Enter your business address"));
    m_address->setTabChangesFocus(true);
    const int line = m_address->fontMetrics().lineSpacing();
    m_address->setFixedHeight(line * 5 + 2 * int(m_address->document()->documentMargin()) + 14);
    addressCard->body()->addWidget(m_address);
    column()->addWidget(addressCard);

    // Save and Cancel side by side; the success text under them, starting below Save.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_save = new QPushButton(buttonText(QStringLiteral("Save & Update")), page);
    m_save->setProperty("variant", "primary");
    connect(m_save, &QPushButton::clicked, this, &CompanyDetailsPage::save);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), page);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT navigate(QStringLiteral("sales")); });
    actions->addWidget(m_save);
    actions->addWidget(m_cancel);
    actions->addStretch(1);
    column()->addLayout(actions);
    column()->addWidget(successLine());
    column()->addStretch(1);

    fill(readProfile({}));
    if (auth)
        connect(auth, &AuthStore::userChanged, this, &CompanyDetailsPage::updateHeader);
    updateHeader();
    load();
}

QLineEdit* CompanyDetailsPage::field(const QString& name) const { return m_fields.value(name); }

QJsonObject CompanyDetailsPage::readProfile(const QJsonObject& profile)
{
    QJsonObject out;
    for (const QString& f : companyProfile::kFieldOrder)
        out.insert(f, profile.value(f).isString() ? profile.value(f).toString() : QString());
    if (out.value(QLatin1String("phoneCountryCode")).toString().isEmpty())
        out.insert(QStringLiteral("phoneCountryCode"), QStringLiteral("+91"));
    return out;
}

QJsonObject CompanyDetailsPage::form() const
{
    QJsonObject out;
    out.insert(QStringLiteral("logoUrl"), m_logoUrl);
    for (const char* name : {"tradeBrandName", "companyName", "phone", "email", "gstin", "panNumber"})
        out.insert(QLatin1String(name), m_fields.value(QLatin1String(name))->text());
    out.insert(QStringLiteral("phoneCountryCode"), m_phoneCode->currentText());
    out.insert(QStringLiteral("billingAddress"), m_address->toPlainText());
    out.insert(QStringLiteral("shippingAddress"), m_shippingAddress);
    return out;
}

void CompanyDetailsPage::fill(const QJsonObject& profile)
{
    const QJsonObject p = readProfile(profile);
    m_logoUrl = p.value(QLatin1String("logoUrl")).toString();
    m_logo->setDataUrl(m_logoUrl);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(p.value(it.key()).toString());
    // A stored prefix outside the offered three stays selectable and is sent back unchanged.
    const QString code = p.value(QLatin1String("phoneCountryCode")).toString();
    if (m_phoneCode->findText(code) < 0)
        m_phoneCode->addItem(code);
    m_phoneCode->setCurrentText(code);
    m_address->setPlainText(p.value(QLatin1String("billingAddress")).toString());
    m_shippingAddress = p.value(QLatin1String("shippingAddress")).toString();
}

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

void CompanyDetailsPage::setLoading(bool loading)
{
    m_loading = loading;
    m_loadingLine->setVisible(loading);
}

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
    setErrorText(QString());
    companyProfile::getCompanyProfile()
        .then(this,
              [this](const QJsonObject& answer) {
                  fill(answer.value(QLatin1String("profile")).toObject());
                  setLoading(false);
              })
        .onFailed(this, [this](const ApiError& e) {
            setErrorText(e.message());
            setLoading(false);
        });
}

void CompanyDetailsPage::save()
{
    if (m_saving)
        return;
    setSaving(true);
    setErrorText(QString());
    setSuccessText(QString());
    m_shippingAddress = m_address->toPlainText();
    companyProfile::saveCompanyProfile(form())
        .then(this,
              [this](const QJsonObject& answer) {
                  fill(answer.value(QLatin1String("profile")).toObject());
                  if (auth())
                      auth()->updateUserProfile(answer.value(QLatin1String("user")).toObject());
                  setSuccessText(QStringLiteral("Company details saved successfully."));
                  setSaving(false);
              })
        .onFailed(this, [this](const ApiError& e) {
            setErrorText(e.message());
            setSaving(false);
        });
}

} // namespace qv
