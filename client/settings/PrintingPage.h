#pragma once
#include "settings/SettingsPage.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qv {

// "printing": how this user prints billing documents on this computer (the per-user settings): the
// paper of each document kind, the printer, and "Print without asking".
class PrintingPage : public SettingsPage {
    Q_OBJECT
public:
    explicit PrintingPage(const ViewContext& context, QWidget* parent = nullptr);

    // The paper choice of a document kind ("invoice", "barcode" …); each item's data is the paper key.
    QComboBox* paperChoice(const QString& kind) const { return m_papers.value(kind); }
    // Item data: the printer's name, empty for the system's default printer.
    QComboBox* printerChoice() const { return m_printer; }
    QCheckBox* withoutAsking() const { return m_withoutAsking; }
    QPushButton* saveButton() const { return m_save; }

    void save();

private:
    QHash<QString, QComboBox*> m_papers;
    QComboBox* m_printer = nullptr;
    QCheckBox* m_withoutAsking = nullptr;
    QComboBox* m_copies = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace qv
