// The WhatsApp tab: recipients read from a CSV file, previewed, and sent through the service.
#include "admin/AdminDashboard.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/Styled.h"
#include "common/TextArea.h"
#include "csv/Csv.h"
#include "service/AdminApi.h"
#include "service/ApiError.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace qv {

namespace {

// The text "Showing first 8 recipients." in showPreview() spells this number out, so the two have
// to be changed together.
constexpr int kPreviewCount = 8;

// Empties a layout so that it can be filled again. A layout item does not own its widget, so both
// are deleted, the widget first because it is reached through the item. takeAt(0) returns null
// once nothing is left, which ends the loop.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

QWidget* AdminDashboard::buildWhatsAppTab()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 8, 8);
    column->setSpacing(12);
    column->addWidget(roleLabel(QStringLiteral("Broadcast"), "eyebrow", page));
    column->addWidget(roleLabel(QStringLiteral("WhatsApp CSV Message"), "heading", page));
    auto* sides = new QHBoxLayout;
    sides->setSpacing(14);
    m_sides << sides;

    auto* composer = new Card(page);
    composer->setMinimumWidth(280);
    composer->setMaximumWidth(420);
    m_sideForms << composer;
    auto* upload = new QPushButton(QStringLiteral("Upload CSV"), composer);
    upload->setProperty("variant", "secondary");
    connect(upload, &QPushButton::clicked, this, [this] {
        // Cancelling the dialog returns an empty path, which loadCsvFile() takes as a request to
        // drop the list loaded before.
        loadCsvFile(QFileDialog::getOpenFileName(this, QStringLiteral("Upload CSV"), QString(), QStringLiteral("CSV files (*.csv);;All files (*)")));
    });
    composer->body()->addWidget(upload);
    auto* note = roleLabel(QStringLiteral("CSV supports columns named phone, mobile, whatsapp, name, and message. Use the name placeholder in the message for personalization."),
                           "muted", composer);
    note->setWordWrap(true);
    composer->body()->addWidget(note);
    composer->body()->addWidget(roleLabel(QStringLiteral("Default Message"), "fieldLabel", composer));
    m_defaultMessage = new TextArea(6, composer);
    m_defaultMessage->setPlaceholderText(QStringLiteral("Write the WhatsApp message here if your CSV does not include a message column."));
    composer->body()->addWidget(m_defaultMessage);
    m_send = new QPushButton(QStringLiteral("Send WhatsApp Messages"), composer);
    m_send->setProperty("variant", "primary");
    m_send->setEnabled(false);
    connect(m_send, &QPushButton::clicked, this, &AdminDashboard::sendBroadcast);
    composer->body()->addWidget(m_send);
    // The preview widgets do not exist yet at this point. That works because showPreview() runs on
    // a change of text, and nothing changes the text while the page is being built.
    connect(m_defaultMessage, &QPlainTextEdit::textChanged, this, &AdminDashboard::showPreview);
    m_broadcastMessage = new MessageLine(composer);
    composer->body()->addWidget(m_broadcastMessage);
    composer->body()->addStretch(1);
    sides->addWidget(composer, 0, Qt::AlignTop);

    auto* preview = new Card(page);
    preview->body()->addWidget(roleLabel(QStringLiteral("Preview"), "eyebrow", preview));
    m_previewHeading = roleLabel(QString(), "subheading", preview);
    preview->body()->addWidget(m_previewHeading);
    m_preview = new QWidget(preview);
    // Given a parent widget, the layout installs itself there, so it is reached later through
    // m_preview->layout() and needs no member of its own.
    new QVBoxLayout(m_preview);
    m_preview->layout()->setContentsMargins(0, 0, 0, 0);
    preview->body()->addWidget(m_preview);
    m_resultsBox = new QWidget(preview);
    new QVBoxLayout(m_resultsBox);
    m_resultsBox->layout()->setContentsMargins(0, 8, 0, 0);
    preview->body()->addWidget(m_resultsBox);
    sides->addWidget(preview, 1, Qt::AlignTop);
    column->addLayout(sides);
    column->addStretch(1);
    // Has to come last: it uses the heading, the preview box, the message field and the send
    // button, and it gives the heading its first text.
    showPreview();
    return page;
}

// Replaces the recipients and clears the results and messages of the previous file, so that old
// outcomes are not shown beside new rows.
void AdminDashboard::loadCsvFile(const QString& path)
{
    m_results = {};
    m_broadcastMessage->clear();
    setErrorText(QString());
    if (path.isEmpty()) {
        m_fileName.clear();
        m_recipients.clear();
    } else {
        m_fileName = QFileInfo(path).fileName();
        QFile file(path);
        // A file that cannot be opened is handled as an empty one and goes through the same
        // parsing.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Trimming is asked of the parser because readRecipients() trims only the header cells and
        // drops a row only when its phone is empty; a cell of spaces would otherwise count as a
        // phone.
        m_recipients = adminui::readRecipients(csv::parseCsv(csv::fileText(bytes), csv::ReadOptions{.trimCells = true}));
        if (m_recipients.isEmpty())
            setErrorText(QStringLiteral("CSV needs a phone/mobile/whatsapp column, or phone numbers in the first column."));
    }
    showPreview();
    showResults();
}

// Rebuilds the heading, the preview lines and the state of the send button from the members. It
// runs on every edit of the default message, so it must stay cheap, which the limit on the number
// of lines helps with.
void AdminDashboard::showPreview()
{
    m_previewHeading->setText(QString::number(m_recipients.size()) + QStringLiteral(" Recipients")
                              + (m_fileName.isEmpty() ? QString() : QStringLiteral("  ·  ") + m_fileName));
    clearLayout(m_preview->layout());
    const QString fallback = m_defaultMessage->toPlainText().trimmed();
    for (int i = 0; i < std::min<int>(kPreviewCount, int(m_recipients.size())); ++i) {
        const adminui::Recipient& r = m_recipients[i];
        // A row's own message comes first, then the default message, then a notice that there is
        // none. With the default "Hello", a row holding "Hi" shows "Hi" and a row with an empty
        // cell shows "Hello".
        const QString message = !r.message.isEmpty() ? r.message : !fallback.isEmpty() ? fallback : QStringLiteral("No message yet");
        auto* line = new QLabel(QStringLiteral("<b>%1</b> &nbsp; %2<br><span style=\"color:#64748b;\">%3</span>")
                                    .arg((r.name.isEmpty() ? QStringLiteral("Recipient %1").arg(r.row) : r.name).toHtmlEscaped(), r.phone.toHtmlEscaped(),
                                         message.toHtmlEscaped()),
                                m_preview);
        line->setWordWrap(true);
        m_preview->layout()->addWidget(line);
    }
    if (m_recipients.size() > kPreviewCount)
        m_preview->layout()->addWidget(roleLabel(QStringLiteral("Showing first 8 recipients."), "muted", m_preview));
    if (m_recipients.isEmpty())
        m_preview->layout()->addWidget(roleLabel(QStringLiteral("No CSV loaded yet."), "muted", m_preview));
    // Both conditions are needed: while a broadcast is running, editing the default message calls
    // this method again, and the button must stay disabled.
    m_send->setEnabled(!m_sending && !m_recipients.isEmpty());
    m_send->setText(m_sending ? QStringLiteral("Sending...") : QStringLiteral("Send WhatsApp Messages"));
}

void AdminDashboard::showResults()
{
    clearLayout(m_resultsBox->layout());
    for (const QJsonValue& v : m_results) {
        const QJsonObject r = v.toObject();
        const bool sent = r.value(QLatin1String("sent")).toBool();
        // The number fills %1 first, then one call fills %2 and %3 together, so a phone text
        // containing "%3" is not expanded again. A failed entry reads like "Row 2 - 98000
        // Failed", followed by its error if it has one.
        QString text = QStringLiteral("Row %1 - %2  %3").arg(r.value(QLatin1String("row")).toInt()).arg(r.value(QLatin1String("phone")).toString(), sent ? QStringLiteral("Sent") : QStringLiteral("Failed"));
        if (r.contains(QLatin1String("error")))
            text += QStringLiteral("  ") + r.value(QLatin1String("error")).toString();
        auto* line = roleLabel(text, sent ? "success" : "error", m_resultsBox);
        line->setProperty("failed", !sent);
        line->setWordWrap(true);
        m_resultsBox->layout()->addWidget(line);
    }
}

void AdminDashboard::sendBroadcast()
{
    const QString fallback = m_defaultMessage->toPlainText().trimmed();
    if (m_recipients.isEmpty()) {
        setErrorText(QStringLiteral("Upload a CSV before sending WhatsApp messages."));
        return;
    }
    // A default message is required only when some recipient lacks one of their own: with three
    // rows, one of them blank, and no default, sending stops here.
    const bool missing = std::any_of(m_recipients.begin(), m_recipients.end(), [](const adminui::Recipient& r) { return r.message.isEmpty(); });
    if (fallback.isEmpty() && missing) {
        setErrorText(QStringLiteral("Add a default message or include a message column in the CSV."));
        return;
    }
    // The default message is copied into the lambda, so the text that was checked above is the
    // text that is sent.
    confirmAction(this, QStringLiteral("Send WhatsApp messages to %1 recipients?").arg(m_recipients.size()), [this, fallback] {
        // Set before showPreview(), which reads it to disable the button and change its text to
        // "Sending...". Both handlers clear it before calling showPreview() again, or the button
        // would stay locked.
        m_sending = true;
        m_broadcastMessage->clear();
        m_results = {};
        setErrorText(QString());
        showPreview();
        showResults();
        // The recipients' own messages travel in the JSON beside the default one, an empty message
        // being passed on as it is.
        admin::sendWhatsAppBroadcast(fallback, adminui::recipientsJson(m_recipients))
            .then(this,
                  [this](const QJsonObject& answer) {
                      m_sending = false;
                      m_broadcastMessage->showSuccess(answer.value(QLatin1String("message")).toString());
                      m_results = answer.value(QLatin1String("results")).toArray();
                      showPreview();
                      showResults();
                  })
            .onFailed(this, [this](const ApiError& error) {
                m_sending = false;
                setErrorText(error.message());
                showPreview();
            });
    });
}

} // namespace qv
