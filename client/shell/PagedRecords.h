#pragma once
#include "service/Request.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace qv {

class ApiError;

// The records of one page of a list resource and the way through them: the search (applied at once
// or after a quiet period), the page, reloads of which only the latest answer counts, "back a page"
// when the last record of a page has gone, and every page of a search (for an export).
class PagedRecords : public QObject {
    Q_OBJECT
public:
    struct Query {
        int page = 1;
        int pageSize = 0;
        QString search;
    };
    using Fetch = std::function<QFuture<QJsonObject>(const Query& query)>;
    // What an answer holds: its records and how many match on every page.
    struct Answer {
        QJsonArray records;
        int total = 0;
        int totalPages = 1;
    };
    using Read = std::function<Answer(const QJsonObject& answer)>;
    // { <listKey>: [...], pagination: { total, totalPages } }
    static Read pagedAnswer(const QString& listKey);
    // { <listKey>: [...] }: all of them, on one page.
    static Read wholeAnswer(const QString& listKey);

    PagedRecords(Fetch fetch, Read read, int pageSize, QObject* parent = nullptr);

    // How long typing must rest before the search goes out (0: at once).
    void setQuietPeriod(int ms);
    // After a failed load the records held stay (instead of none, with the counts unknown).
    void setKeepRecordsOnFailure(bool keep) { m_keepOnFailure = keep; }

    const QJsonArray& records() const { return m_records; }
    const QJsonObject& lastAnswer() const { return m_answer; }
    QString search() const { return m_search; }
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    int total() const { return m_total; }
    int totalPages() const { return m_totalPages; }
    bool isLoading() const { return m_loading; }
    // The last load failed: the counts are unknown, not zero.
    bool hasFailed() const { return m_failed; }
    // The total, or "–" after a failed load.
    QString countText() const;

public Q_SLOTS:
    void load();
    // Page 1 of the new search, loaded at once or once the quiet period has passed.
    void setSearch(const QString& text);
    // Within 1 … totalPages; loads when the page changes.
    void goToPage(int page);
    // The page a later load() asks for (a new record shows on page 1).
    void setPage(int page) { m_page = page; }
    // After a record of the page was deleted: the page before when it was the page's only record,
    // else this page again.
    void afterRemoval();

public:
    // Every record matching `search` through `fetch` (the screen's own when none), `pageSize` at a
    // time, whatever the screen loads meanwhile.
    void fetchAll(const QString& search, int pageSize, std::function<void(const QJsonArray&)> done,
                  std::function<void(const ApiError&)> failed, Fetch fetch = {});

Q_SIGNALS:
    void loadStarted();
    void loaded();
    void loadFailed(const ApiError& error);
    // The page or the number of pages changed (before the answer comes, for the pager).
    void pageChanged();

private:
    void fetchRest(Fetch fetch, Query query, int lastPage, QJsonArray collected, std::function<void(const QJsonArray&)> done,
                   std::function<void(const ApiError&)> failed);

    Fetch m_fetch;
    Read m_read;
    int m_pageSize;
    QString m_search;
    int m_page = 1;
    int m_total = 0;
    int m_totalPages = 1;
    bool m_loading = false;
    bool m_failed = false;
    bool m_keepOnFailure = false;
    QJsonArray m_records;
    QJsonObject m_answer;
    QTimer* m_quiet = nullptr;
    api::LatestAnswer m_latest;
};

} // namespace qv
