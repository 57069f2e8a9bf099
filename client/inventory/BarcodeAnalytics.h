#pragma once
#include "inventory/InventoryWidgets.h"
#include "shell/WorkspaceView.h"

#include <QJsonObject>
#include <QList>

class QLabel;
class QVBoxLayout;

namespace qv {

class Card;
class MessageLine;
class RecordTable;

// One bar of the peak-hours chart: a rounded track filled to the hour's share of the busiest hour.
class PeakBarTrack : public QWidget {
    Q_OBJECT
public:
    explicit PeakBarTrack(double share, QWidget* parent = nullptr);
    double share() const { return m_share; }
    QSize sizeHint() const override { return {160, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_share;
};

// Sales of barcoded products over a chosen period: five figures, the most sold and most billed
// products, the peak billing hours and the slow movers.
class BarcodeAnalytics : public WorkspaceView {
    Q_OBJECT
public:
    explicit BarcodeAnalytics(const ViewContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_request.loading(); }
    int period() const { return m_days; }
    const std::optional<QJsonObject>& answer() const { return m_request.answer(); }
    QString errorText() const;

    inventory::PeriodButtons* periodButtons() const { return m_periods; }
    QLabel* loadingLabel() const { return m_loadingLine; }
    QWidget* content() const { return m_content; }
    inventory::FigureGrid* figures() const { return m_figures; }
    RecordTable* mostSoldTable() const { return m_mostSold; }
    RecordTable* topByOrdersTable() const { return m_topByOrders; }
    RecordTable* slowMovingTable() const { return m_slowMoving; }
    // The peak-hours rows as shown: the hour's label and its bar, top to bottom.
    const QList<QPair<QString, PeakBarTrack*>>& peakRows() const { return m_peakBars; }
    QLabel* peakEmptyLabel() const { return m_peakEmpty; }

public Q_SLOTS:
    void load();
    void setPeriod(int days);

private:
    QWidget* buildPage();
    QWidget* buildContent(QWidget* page);
    Card* listCard(const QString& title, const QString& empty, RecordTable* table, QLabel** emptyLabel);
    void showState();
    void showAnswer(const QJsonObject& answer);
    void showPeakHours(const QJsonObject& answer);

    int m_days = 30;
    inventory::FiguresRequest m_request;

    inventory::PeriodButtons* m_periods = nullptr;
    MessageLine* m_error = nullptr;
    QLabel* m_loadingLine = nullptr;
    QWidget* m_content = nullptr;
    inventory::FigureGrid* m_figures = nullptr;
    RecordTable* m_mostSold = nullptr;
    RecordTable* m_topByOrders = nullptr;
    RecordTable* m_slowMoving = nullptr;
    QList<QLabel*> m_emptyLabels; // beside the three tables, in the same order
    QVBoxLayout* m_peakColumn = nullptr;
    QWidget* m_peakRows = nullptr;
    QList<QPair<QString, PeakBarTrack*>> m_peakBars;
    QLabel* m_peakEmpty = nullptr;
};

} // namespace qv
