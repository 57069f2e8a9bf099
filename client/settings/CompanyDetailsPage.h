#pragma once
#include "settings/SettingsPage.h"

#include <QJsonObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FormController;
class ImageChooser;
class MessageLine;
class TextArea;

// The business's own profile ("company"): logo, names, phone, e-mail, GSTIN, PAN, address and
// whether PDFs print a UPI QR code.
// Loaded each time the page opens; saving merges the answer's user into the session.
class CompanyDetailsPage : public SettingsPage {
    Q_OBJECT
public:
    explicit CompanyDetailsPage(const ViewContext& context, QWidget* parent = nullptr);

    // The form as it would be sent now (every field; the shipping address as last set).
    QJsonObject form() const;
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }

    // Reads a service profile: absent or empty fields are "" (false for the true/false ones), the phone
    // prefix then "+91".
    static QJsonObject readProfile(const QJsonObject& profile);

    QLabel* headerLine() const { return m_headerLine; }
    // The form's message line under the buttons (the save's result, the logo's refusals); the
    // page's line above the fields carries loading and the load's failure.
    MessageLine* formMessage() const;
    ImageChooser* logoChooser() const { return m_logo; }
    QComboBox* phoneCode() const { return m_phoneCode; }
    QLineEdit* field(const QString& name) const;
    TextArea* addressField() const { return m_address; }
    QCheckBox* upiQrBox() const { return m_upiQr; }
    // "Regular", "Composition" or "Unregistered": the last two bill without tax.
    QComboBox* registrationType() const { return m_registration; }
    QComboBox* stateBox() const { return m_state; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void load();
    void save();

private:
    void buildDetails(QWidget* page);
    void buildAddressAndActions(QWidget* page);
    void fill(const QJsonObject& profile);
    void updateHeader();
    void setLoading(bool loading);
    void setSaving(bool saving);

    bool m_loading = false;
    bool m_saving = false;
    QString m_logoUrl;
    QString m_shippingAddress;
    QLabel* m_headerLine = nullptr;
    ImageChooser* m_logo = nullptr;
    QComboBox* m_phoneCode = nullptr;
    QHash<QString, QLineEdit*> m_fields;
    TextArea* m_address = nullptr;
    QCheckBox* m_upiQr = nullptr;
    QComboBox* m_registration = nullptr;
    QComboBox* m_state = nullptr;
    QCheckBox* m_turnover = nullptr;
    FormController* m_form = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qv
