#pragma once
#include "common/MetricCard.h"
#include "service/Request.h"

#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace qv {

class MessageLine;
class RecordTable;

namespace inventory {

// The one answer a figures screen shows: only the latest request's counts, and a failed request
// drops the answer and puts its message in the screen's error line.
class FiguresRequest {
public:
    // Starts `request`; `shown` runs now (loading) and again when the request ends.
    void run(QObject* context, QFuture<QJsonObject> request, MessageLine* error, std::function<void()> shown);
    bool loading() const { return m_loading; }
    const std::optional<QJsonObject>& answer() const { return m_answer; }
    // The answer to show: none while a request runs.
    const QJsonObject* ready() const { return m_answer && !m_loading ? &*m_answer : nullptr; }

private:
    bool m_loading = false;
    std::optional<QJsonObject> m_answer;
    api::LatestAnswer m_latest;
};

// The head of an inventory screen: the title over its muted line, and the controls on the right.
QWidget* pageHeader(const QString& title, const QString& line, QWidget* controls, QWidget* parent);

// A card title with a small muted note after it ("Top Selling Products (last 30 days)").
QString titleWithNote(const QString& title, const QString& note);

// Figure cards in as many columns as the width holds (at least ~190 px each), rows kept even.
class FigureGrid : public QWidget {
    Q_OBJECT
public:
    explicit FigureGrid(QWidget* parent = nullptr);
    MetricCard* add(const QString& label, MetricCard::Tone tone);
    const QList<MetricCard*>& cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int columns);

    QGridLayout* m_grid = nullptr;
    QList<MetricCard*> m_cards;
    int m_columns = 0;
};

// Period buttons ("7 days", "30 days", "90 days" with a prefix); the chosen one is marked active.
class PeriodButtons : public QFrame {
    Q_OBJECT
public:
    PeriodButtons(const QString& prefix, QWidget* parent = nullptr);
    void setPeriod(int days);
    int period() const { return m_days; }
    QPushButton* button(int days) const;

Q_SIGNALS:
    void periodChosen(int days);

private:
    QList<QPair<int, QPushButton*>> m_buttons;
    int m_days = 30;
};

// A table of service records: texts and numbers as sent (numbers to the right), money in whole
// rupees. A record with `footer` set is drawn in bold, and its missing cells stay empty.
// Money is whole rupees (totals); UnitPrice keeps the paise (₹10.40 is not ₹10).
enum class Cell { Text, Number, Money, UnitPrice };
struct FigureColumn {
    QString title;
    QString field;
    Cell cell = Cell::Text;
};
RecordTable* figureTable(const QList<FigureColumn>& columns, const QString& emptyText, QWidget* parent);

// The table takes the height of its rows (or of its empty line), no more.
void hugRows(RecordTable* table);

// A muted line inside a card ("No sales in the last 30 days.").
QLabel* emptyLine(const QString& text, QWidget* parent);

} // namespace inventory
} // namespace qv
