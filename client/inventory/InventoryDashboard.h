/*
 * Declares a workspace screen built around one JSON answer held by m_request, which also knows
 * whether a request is running. load() is a slot, so a signal can start a request, and
 * showAnswer() takes the answer object as its input. The accessors hand out the request state and
 * the held widgets without changing either.
 */
#pragma once
#include "inventory/InventoryWidgets.h"
#include "shell/WorkspaceView.h"

#include <QJsonObject>

class QLabel;
class QPushButton;

namespace qv {

class DuesCards;

class Card;
class MessageLine;
class RecordTable;

// Stock health and today's trading in seven figures, with the top sellers and the dead stock.
class InventoryDashboard : public WorkspaceView {
    Q_OBJECT
public:
    explicit InventoryDashboard(const ViewContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_request.loading(); }
    // While a reload runs this still holds the previous answer, because FiguresRequest::run() does
    // not clear it at the start. Check isLoading() before treating it as current.
    const std::optional<QJsonObject>& answer() const { return m_request.answer(); }
    QString errorText() const;

    QPushButton* refreshButton() const { return m_refresh; }
    QLabel* loadingLabel() const { return m_loadingLine; }
    QWidget* content() const { return m_content; }
    inventory::FigureGrid* figures() const { return m_figures; }
    DuesCards* duesCards() const { return m_dues; }
    Card* topCard() const { return m_topCard; }
    RecordTable* topTable() const { return m_topTable; }
    QLabel* topEmptyLabel() const { return m_topEmpty; }
    Card* deadCard() const { return m_deadCard; }
    RecordTable* deadTable() const { return m_deadTable; }
    QLabel* deadEmptyLabel() const { return m_deadEmpty; }

public Q_SLOTS:
    void load();

private:
    QWidget* buildPage();
    QWidget* buildContent(QWidget* page);
    void showState();
    void showAnswer(const QJsonObject& answer);

    inventory::FiguresRequest m_request;

    // These pointers start null, so an accessor returns null until its widget has been created.
    QPushButton* m_refresh = nullptr;
    MessageLine* m_error = nullptr;
    QLabel* m_loadingLine = nullptr;
    QWidget* m_content = nullptr;
    inventory::FigureGrid* m_figures = nullptr;
    DuesCards* m_dues = nullptr;
    Card* m_topCard = nullptr;
    RecordTable* m_topTable = nullptr;
    QLabel* m_topEmpty = nullptr;
    Card* m_deadCard = nullptr;
    RecordTable* m_deadTable = nullptr;
    QLabel* m_deadEmpty = nullptr;
};

} // namespace qv
