#pragma once
#include <QJsonObject>
#include <QString>
#include <QWidget>

namespace qv {

class AuthStore;
class InvoiceStore;

// The program-wide stores a view may need; neither is owned. Every view takes
// `(const ViewContext& context, QWidget* parent)`. A view that needs only the session is built from
// the session store alone.
struct ViewContext {
    ViewContext() = default;
    ViewContext(AuthStore* auth, InvoiceStore* invoice = nullptr) // NOLINT(google-explicit-constructor)
        : auth(auth)
        , invoice(invoice)
    {
    }

    AuthStore* auth = nullptr;
    InvoiceStore* invoice = nullptr;
};

// Base of the views the root view shows for a screen key. The root view sets the inputs and listens
// to `navigate`; a view that serves several keys reacts to inputsChanged() instead of being rebuilt.
// (The view factory drives any QWidget with these properties and this signal; deriving from this
// class is the short way to have them.)
class ScreenView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString activeScreen READ activeScreen WRITE setActiveScreen NOTIFY inputsChanged)
    Q_PROPERTY(QString documentType READ documentType WRITE setDocumentType NOTIFY inputsChanged)
    Q_PROPERTY(QString targetInvoiceNumber READ targetInvoiceNumber WRITE setTargetInvoiceNumber NOTIFY inputsChanged)
public:
    using QWidget::QWidget;

    const QString& activeScreen() const { return m_activeScreen; }
    const QString& documentType() const { return m_documentType; }
    const QString& targetInvoiceNumber() const { return m_targetInvoiceNumber; }

    void setActiveScreen(const QString& key) { update(m_activeScreen, key); }
    void setDocumentType(const QString& type) { update(m_documentType, type); }
    void setTargetInvoiceNumber(const QString& number) { update(m_targetInvoiceNumber, number); }

Q_SIGNALS:
    void inputsChanged();
    // Asks the root view for another screen; `options` may carry `invoiceNumber` for "eway-bills".
    void navigate(const QString& key, const QJsonObject& options = {});

private:
    void update(QString& field, const QString& value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT inputsChanged();
    }

    QString m_activeScreen;
    QString m_documentType;
    QString m_targetInvoiceNumber;
};

} // namespace qv
