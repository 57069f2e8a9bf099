#pragma once
#include "service/Request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

namespace qv {

// A search field over saved records: a search starts 250 ms after the last edit, only the latest
// answer is applied, at most 8 results are listed under the field and a result is picked as the mouse
// button goes down (or with the arrow keys and Enter). Escape and leaving the field close the list.
class SearchPicker : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString label;       // "Search saved customers"
        QString placeholder;
        QString searching;   // "Searching customers..."
        QString nothing;     // "No matching customers found."
        bool quietFailures = false; // a failed search only empties the list
    };
    // Asks the service for the trimmed text; resolves with the answer.
    using Search = std::function<QFuture<QJsonObject>(const QString&)>;
    // The answer's records, and the lines one record shows in the list.
    using Records = std::function<QJsonArray(const QJsonObject&)>;
    using Describe = std::function<QString(const QJsonObject&)>;

    static constexpr int kQuietMs = 250;
    static constexpr int kMaxResults = 8;

    SearchPicker(const Texts& texts, Search search, Records records, Describe describe, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListWidget* resultList() const { return m_list; }
    QLabel* statusLine() const { return m_status; }
    bool isBusy() const { return m_busy; }
    bool isOpen() const;
    QJsonArray results() const { return m_results; }

    // Puts `widget` right under the field, above the status line and the list.
    void addBelowField(QWidget* widget);
    // Shows `text` in the field without starting a search.
    void setTextQuietly(const QString& text);
    // Picks the result at `row` as a click would.
    void pick(int row);

Q_SIGNALS:
    void picked(const QJsonObject& record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& text);
    void runSearch();
    void showResults(const QJsonArray& records);
    void setOpen(bool open);
    void updateStatus();
    bool handleKey(int key);

    Texts m_texts;
    Search m_search;
    Records m_records;
    Describe m_describe;
    QLineEdit* m_field = nullptr;
    QLabel* m_status = nullptr;
    QListWidget* m_list = nullptr;
    QTimer* m_quiet = nullptr;
    api::LatestAnswer m_latest;
    QJsonArray m_results;
    QString m_error;
    bool m_busy = false;
};

} // namespace qv
