#pragma once
#include "service/Request.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class QComboBox;
class QPushButton;

namespace qv {

class Card;
class MessageLine;
class MetricCard;
class RecordTable;

// "GST Returns": the GSTR-1 and GSTR-3B of a month or quarter as the service reads them off the
// books, the checks that list what the portal would refuse (a row opens its document), and the
// files for filing: the offline tool's JSON, its Excel workbook, and the accountant's pack (both
// returns, the workbook, a summary PDF and the sales register). The screen adds up nothing.
class GstReturnsDashboard : public WorkspaceView {
    Q_OBJECT
public:
    // A save dialog: proposed path and file filter in, chosen path out (empty cancels).
    using SaveChooser = std::function<QString(QWidget* parent, const QString& proposedPath, const QString& filter)>;

    explicit GstReturnsDashboard(const ViewContext& context, QWidget* parent = nullptr);

    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }

    QString period() const { return m_period; }
    bool quarterly() const { return m_quarterly; }
    bool isLoading() const { return m_loading > 0; }
    const QJsonObject& gstr1() const { return m_gstr1; }
    const QJsonObject& gstr3b() const { return m_gstr3b; }
    QString messageText() const;
    QString section() const { return m_section; }

    QComboBox* frequencyChoice() const { return m_frequency; }
    QComboBox* periodChoice() const { return m_periodChoice; }
    QPushButton* exportJsonButton() const { return m_exportJson; }
    QPushButton* exportExcelButton() const { return m_exportExcel; }
    QPushButton* packButton() const { return m_pack; }
    RecordTable* problemsTable() const { return m_problems; }
    RecordTable* summaryTable() const { return m_summary; }
    RecordTable* sectionTable() const { return m_sectionRows; }
    RecordTable* gstr3bTable() const { return m_gstr3bRows; }
    QList<QPushButton*> sectionTabs() const { return m_sectionTabs; }
    QList<MetricCard*> cards() const { return m_cards; }

public Q_SLOTS:
    void setQuarterly(bool quarterly);
    void setPeriod(const QString& key);
    void showSection(const QString& sheetName);
    void reload();
    void exportJson();
    void exportExcel();
    void exportPack();
    // Opens the document (or the purchases) of a problem row.
    void openProblem(int row);

private:
    QWidget* buildPage();
    QWidget* buildHeader(QWidget* page);
    QWidget* buildFilters(QWidget* page);
    QWidget* buildProblems(QWidget* page);
    QWidget* buildGstr1(QWidget* page);
    QWidget* buildGstr3b(QWidget* page);

    void fillPeriods();
    void showAnswers();
    void showCards();
    void setBusy();
    bool readyToExport();
    // Writes `bytes` to a file the user picks (proposed in Downloads); false when cancelled or failed.
    bool save(const QString& fileName, const QString& filter, const QByteArray& bytes);

    QString m_period;
    bool m_quarterly = false;
    int m_loading = 0;
    bool m_packing = false;
    QJsonObject m_gstr1;
    QJsonObject m_gstr3b;
    QString m_section = QStringLiteral("b2b,sez,de");
    api::LatestAnswer m_gstr1Round;
    api::LatestAnswer m_gstr3bRound;
    SaveChooser m_chooseSave;

    QComboBox* m_frequency = nullptr;
    QComboBox* m_periodChoice = nullptr;
    QPushButton* m_exportJson = nullptr;
    QPushButton* m_exportExcel = nullptr;
    QPushButton* m_pack = nullptr;
    MessageLine* m_message = nullptr;
    QList<MetricCard*> m_cards;
    Card* m_problemsCard = nullptr;
    RecordTable* m_problems = nullptr;
    RecordTable* m_summary = nullptr;
    QList<QPushButton*> m_sectionTabs;
    RecordTable* m_sectionRows = nullptr;
    RecordTable* m_gstr3bRows = nullptr;
};

} // namespace qv
