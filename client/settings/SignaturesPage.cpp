/*
 * Builds the settings page for signature images on top of RecordListPage: the constructor hands
 * over texts, service calls and two columns, then fills the drawer with the form. The form is
 * driven through the overrides: clearForm() and fillForm() set the fields, and formBody() reads
 * them back as JSON. The picture is kept beside the widgets in m_imageData, which a chosen image,
 * clearForm() and fillForm() each set, so the data to send and the preview have to change
 * together.
 */
#include "settings/SignaturesPage.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/ImageChooser.h"
#include "common/RecordDelegates.h"
#include "common/SideDrawer.h"
#include "service/SignaturesApi.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

SignaturesPage::SignaturesPage(const ViewContext& context, QWidget* parent)
    : RecordListPage(context.auth, QStringLiteral("signatures"), parent)
{
    Texts texts;
    texts.title = QStringLiteral("Create signatures. Set defaults. Sign off with style.");
    texts.addButton = QStringLiteral("+ Add New Signature");
    texts.loading = QStringLiteral("Loading signatures...");
    texts.empty = QStringLiteral("No Signature");
    texts.editTitle = QStringLiteral("Edit Signature");
    texts.newTitle = QStringLiteral("Signature Details");
    texts.saved = QStringLiteral("Signature saved successfully.");
    Operations ops;
    ops.list = [] { return signatures::listSignatures(); };
    ops.listField = QStringLiteral("signatures");
    ops.create = [](const QJsonObject& b) { return signatures::createSignature(b); };
    ops.update = [](qint64 id, const QJsonObject& b) { return signatures::updateSignature(id, b); };
    ops.setDefault = [](qint64 id) { return signatures::setDefaultSignature(id); };
    ops.remove = [](qint64 id) { return signatures::deleteSignature(id); };
    TableColumn image{QStringLiteral("Image"), QStringLiteral("imageData"), {}, Qt::AlignLeft | Qt::AlignVCenter, 300};
    // Gives an empty text and tooltip, since imageData holds the picture as text that nobody can
    // read; ImageDelegate draws the cell instead. Other roles get an invalid QVariant.
    image.value = [](const QJsonObject&, int role) -> QVariant {
        return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(QString()) : QVariant();
    };
    setup(texts, ops, {TableColumn{QStringLiteral("Signature Name"), QStringLiteral("name"), {}, Qt::AlignLeft | Qt::AlignVCenter, 0}, image});
    // ImageColumn is 2, although image is at index 1 of the list given to setup(): the enum counts
    // DefaultColumn in front. Index 1 would put the delegate on the name column.
    table()->setColumnDelegate(ImageColumn, new ImageDelegate(QSize(280, 120)));
    buildForm();
}

void SignaturesPage::buildForm()
{
    QVBoxLayout* body = drawerBody();
    // The fields are made without a parent and belong to the drawer's widget once its layout takes
    // them, so the page keeps plain pointers and does not delete them.
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("Signature Name (This is only for your reference and will not be shown on documents)"));
    body->addWidget(stackedField(fieldLabel(QStringLiteral("Signature Name"), FieldMark::Required), m_name,
                                 QStringLiteral("Signature Name is only for your reference and will not be shown on the documents.")));

    auto* tabs = new QFrame;
    tabs->setProperty("role", "tabBar");
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(4, 4, 4, 4);
    tabRow->setSpacing(4);
    for (const char* label : {"Upload", "Type", "Draw"}) {
        auto* tab = new QPushButton(QString::fromLatin1(label), tabs);
        tab->setProperty("variant", "tab");
        // m_tabs is empty on the first pass alone, so "Upload" becomes the active tab; "Type" and
        // "Draw" find one and two entries there and stay disabled.
        const bool upload = m_tabs.isEmpty();
        tab->setProperty("active", upload);
        tab->setEnabled(upload); // only uploading is offered
        tabRow->addWidget(tab);
        m_tabs << tab;
    }
    tabRow->addStretch(1);
    body->addSpacing(6);
    body->addWidget(tabs);

    m_image = new ImageChooser;
    m_image->setOfferedTypes({QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/jpg")});
    m_image->setNotImageMessage(QStringLiteral("Please upload a PNG or JPEG image."));
    m_image->setPreviewSize(0, 220);
    m_image->setPreviewAccessibleName(QStringLiteral("Signature preview"));
    // A refused file changes the drawer's message but not m_imageData, so a picture chosen earlier
    // is still the one formBody() sends.
    connect(m_image, &ImageChooser::refused, drawer(), &SideDrawer::showError);
    connect(m_image, &ImageChooser::imageChosen, this, [this](const QString& url) {
        m_imageData = url;
        // Takes away the message of an earlier refusal, which no longer applies to the accepted
        // image.
        drawer()->messageLine()->clear();
    });
    body->addWidget(m_image);
    auto* imageNote = new QLabel(QStringLiteral("Images must be PNG or JPEG, recommended 1:1 (1024 \u00d7 1024 pixels) or 4:3 (640 \u00d7 480 pixels)."));
    imageNote->setProperty("role", "muted");
    imageNote->setWordWrap(true);
    body->addWidget(imageNote);
    m_default = new QCheckBox(QStringLiteral("Set as default signature"));
    body->addWidget(m_default);

    auto* closing = new Card(nullptr, QStringLiteral("Your Signature. Your Authority."));
    auto* closingText = new QLabel(QStringLiteral("The default signature is placed on every new invoice, quotation and receipt."));
    closingText->setProperty("role", "muted");
    closingText->setWordWrap(true);
    closing->body()->addWidget(closingText);
    body->addSpacing(8);
    body->addWidget(closing);
    body->addStretch(1);
}

// Compares the exact text: tab("Type") gives the second button, tab("type") gives nullptr.
QPushButton* SignaturesPage::tab(const QString& label) const
{
    for (QPushButton* t : m_tabs)
        if (t->text() == label)
            return t;
    return nullptr;
}

// The caller decides the tick of the default box. Data and preview are emptied together, so the
// picture of the record shown before cannot be sent with the next one.
void SignaturesPage::clearForm(bool isDefault)
{
    m_name->clear();
    m_imageData.clear();
    m_image->setDataUrl(QString());
    m_default->setChecked(isDefault);
}

// A missing value, or one of another JSON type, reads as empty text or false, so nothing of the
// previous record stays in the fields.
void SignaturesPage::fillForm(const QJsonObject& record)
{
    m_name->setText(record.value(QLatin1String("name")).toString());
    m_imageData = record.value(QLatin1String("imageData")).toString();
    m_image->setDataUrl(m_imageData);
    m_default->setChecked(record.value(QLatin1String("isDefault")).toBool());
}

QJsonObject SignaturesPage::formBody() const
{
    // The picture comes from m_imageData, not from the chooser: a record that is opened and saved
    // with no new image sends back the data it came with.
    return {{QStringLiteral("name"), m_name->text()},
            {QStringLiteral("imageData"), m_imageData},
            {QStringLiteral("isDefault"), m_default->isChecked()}};
}

QString SignaturesPage::deleteQuestion(const QJsonObject& record) const
{
    return QStringLiteral("Delete \"") + record.value(QLatin1String("name")).toString() + QStringLiteral("\"?");
}

} // namespace qv
