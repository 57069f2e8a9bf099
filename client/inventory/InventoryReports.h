#pragma once
#include "inventory/InventoryWidgets.h"
#include "shell/WorkspaceView.h"

#include <QJsonObject>
#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv {

class MessageLine;

// Twelve inventory reports over a chosen period: the list on the left, the chosen report on the
// right. Choosing a report only changes the view; changing the period loads again.
class InventoryReports : public WorkspaceView {
    Q_OBJECT
public:
    explicit InventoryReports(const ViewContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_request.loading(); }
    int period() const { return m_days; }
    const QString& report() const { return m_report; }
    const std::optional<QJsonObject>& answer() const { return m_request.answer(); }
    QString errorText() const;

    inventory::PeriodButtons* periodButtons() const { return m_periods; }
    QPushButton* reportButton(const QString& key) const;
    QLabel* headingLabel() const { return m_heading; }
    QLabel* loadingLabel() const { return m_loadingLine; }
    // The shown report's body; null while loading or without an answer.
    QWidget* body() const { return m_body; }

public Q_SLOTS:
    void load();
    void setPeriod(int days);
    void chooseReport(const QString& key);

private:
    QWidget* buildPage();
    QWidget* buildList(QWidget* page);
    QWidget* buildReport(QWidget* page);
    void showReport();

    int m_days = 30;
    QString m_report = QStringLiteral("summary");
    inventory::FiguresRequest m_request;

    inventory::PeriodButtons* m_periods = nullptr;
    MessageLine* m_error = nullptr;
    QList<QPair<QString, QPushButton*>> m_reportButtons;
    QLabel* m_heading = nullptr;
    QLabel* m_loadingLine = nullptr;
    QVBoxLayout* m_reportColumn = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace qv
