/*
 * Keeps one page of a listed resource and asks for another when the page or the search changes.
 * Requests go out through the fetch function, and the read function turns an answer into records
 * and counts, so the class does not depend on one answer format. State is stored before the
 * signals go out, so listeners see matching records and counts. fetchAll() walks through the pages
 * on its own and leaves the shown page alone.
 */
#include "shell/PagedRecords.h"

#include "service/ApiError.h"
#include "service/Record.h"

#include <QTimer>

#include <algorithm>

namespace qv {

PagedRecords::Read PagedRecords::pagedAnswer(const QString& listKey)
{
    return [listKey](const QJsonObject& answer) {
        const api::Paging paging = api::Paging::fromAnswer(answer);
        return Answer{answer.value(listKey).toArray(), paging.total, paging.totalPages};
    };
}

// For a service that sends the whole list at once: the count is the array's size and there is one
// page, so goToPage() stays on 1.
PagedRecords::Read PagedRecords::wholeAnswer(const QString& listKey)
{
    return [listKey](const QJsonObject& answer) {
        const QJsonArray records = answer.value(listKey).toArray();
        return Answer{records, int(records.size()), 1};
    };
}

PagedRecords::PagedRecords(Fetch fetch, Read read, int pageSize, QObject* parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
    , m_read(std::move(read))
    , m_pageSize(pageSize)
{
}

void PagedRecords::setQuietPeriod(int ms)
{
    if (ms <= 0) {
        delete m_quiet;
        m_quiet = nullptr;
        return;
    }
    if (!m_quiet) {
        m_quiet = new QTimer(this);
        m_quiet->setSingleShot(true);
        connect(m_quiet, &QTimer::timeout, this, [this] {
            m_page = 1;
            load();
        });
    }
    m_quiet->setInterval(ms);
}

QString PagedRecords::countText() const { return m_failed ? QStringLiteral("–") : QString::number(m_total); }

void PagedRecords::load()
{
    // This load already sends the newest m_search, so a waiting timer would just load a second
    // time.
    if (m_quiet)
        m_quiet->stop();
    m_loading = true;
    Q_EMIT loadStarted();
    m_latest.run(
        this, m_fetch({m_page, m_pageSize, m_search.trimmed()}),
        [this](const QJsonObject& answer) {
            const Answer read = m_read(answer);
            m_answer = answer;
            m_records = read.records;
            m_total = read.total;
            // An empty list may report 0 pages; 1 keeps "page 1 of 1" valid.
            m_totalPages = std::max(1, read.totalPages);
            m_loading = false;
            m_failed = false;
            Q_EMIT pageChanged();
            Q_EMIT loaded();
        },
        [this](const ApiError& error) {
            m_loading = false;
            // When set, the earlier records and counts stay in place and only loadFailed() goes
            // out.
            if (!m_keepOnFailure) {
                m_failed = true;
                m_answer = {};
                m_records = {};
                m_total = 0;
                m_totalPages = 1;
                Q_EMIT pageChanged();
            }
            Q_EMIT loadFailed(error);
        });
}

void PagedRecords::setSearch(const QString& text)
{
    m_search = text;
    if (m_quiet) {
        // start() begins the wait anew, so the load follows the last change rather than each one.
        m_quiet->start();
        return;
    }
    m_page = 1;
    load();
}

void PagedRecords::goToPage(int page)
{
    // With 4 pages, 0 becomes 1 and 9 becomes 4. Landing on the current page sends nothing.
    const int target = std::clamp(page, 1, std::max(1, m_totalPages));
    if (target == m_page)
        return;
    m_page = target;
    // Sent before the answer, so the pager shows the new page at once.
    Q_EMIT pageChanged();
    load();
}

void PagedRecords::afterRemoval()
{
    // m_records still holds the page as it was before the removal, so size 1 means it is now
    // empty: on page 3 this goes to page 2, on page 1 it just loads.
    if (m_records.size() == 1 && m_page > 1)
        goToPage(m_page - 1);
    else
        load();
}

void PagedRecords::fetchAll(const QString& search, int pageSize, std::function<void(const QJsonArray&)> done,
                            std::function<void(const ApiError&)> failed, Fetch fetch)
{
    if (!fetch)
        fetch = m_fetch;
    const Query first{1, pageSize, search};
    fetch(first)
        .then(this,
              [this, fetch, first, done, failed](const QJsonObject& answer) {
                  const Answer read = m_read(answer);
                  fetchRest(fetch, first, read.totalPages, read.records, done, failed);
              })
        .onFailed(this, [failed](const ApiError& error) { failed(error); });
}

void PagedRecords::fetchRest(Fetch fetch, Query query, int lastPage, QJsonArray collected, std::function<void(const QJsonArray&)> done,
                             std::function<void(const ApiError&)> failed)
{
    // With lastPage 3 this fetches pages 2 and 3, then 4 ends the walk. With 0 or 1 the first
    // answer is passed on at once. lastPage is fixed by that first answer.
    ++query.page;
    if (query.page > lastPage) {
        done(collected);
        return;
    }
    fetch(query)
        .then(this,
              [this, fetch, query, lastPage, collected, done, failed](const QJsonObject& answer) mutable {
                  for (const QJsonValue& record : m_read(answer).records)
                      collected.append(record);
                  fetchRest(fetch, query, lastPage, std::move(collected), done, failed);
              })
        .onFailed(this, [failed](const ApiError& error) { failed(error); });
}

} // namespace qv
