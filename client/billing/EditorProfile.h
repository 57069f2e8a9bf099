#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QComboBox;
class QLabel;

namespace qv {

class InvoiceStore;
class MessageLine;

// "Profile Bank and Signature": loads the company profile, bank accounts and signatures together,
// lays the profile over the document's company group and fills in a missing bank account and
// signature; the two selects choose others.
class ProfileSection : public QWidget {
    Q_OBJECT
public:
    explicit ProfileSection(InvoiceStore* store, QWidget* parent = nullptr);

    // Loads the three lists again; earlier answers still on their way are dropped.
    void load();
    bool isLoading() const { return m_loading; }
    // A company name with an e-mail address or phone has loaded.
    bool businessDetailsReady() const { return m_ready; }
    // Gives the document the default signature when its own has no image.
    void fillMissingSignature();
    // The last load's failure, empty when it loaded (or is loading).
    QString loadError() const;

    QComboBox* bankSelect() const { return m_bankSelect; }
    QComboBox* signatureSelect() const { return m_signatureSelect; }
    MessageLine* errorLine() const { return m_error; }
    QLabel* bankSummary() const { return m_summary; }
    QLabel* signaturePreview() const { return m_preview; }
    QJsonArray banks() const { return m_banks; }
    QJsonArray signatures() const { return m_signatures; }

    // Shows the document's bank and signature (every change of the document).
    void refresh();

Q_SIGNALS:
    void readyChanged(bool ready);
    // Raised once the load has ended, its failure (if any) already shown.
    void loadingChanged(bool loading);
    // The section filled in the document's bank account or signature by itself (not the user's choice).
    void filledIn();

private:
    struct Round;
    void finishLoad(const Round& round);
    void applyLists(const QJsonObject& profile);
    void applyBank(const QJsonObject& account);
    void applySignature(const QJsonObject& signature);
    void fillSelects();
    void setLoading(bool loading);

    InvoiceStore* m_store;
    QJsonArray m_banks;
    QJsonArray m_signatures;
    bool m_ready = false;
    bool m_loading = false;
    quint64 m_generation = 0;
    QString m_shownImage;
    QLabel* m_busy = nullptr;
    MessageLine* m_error = nullptr;
    QComboBox* m_bankSelect = nullptr;
    QLabel* m_summary = nullptr;
    QComboBox* m_signatureSelect = nullptr;
    QLabel* m_preview = nullptr;
};

} // namespace qv
