/*
 * Runs an HTTP server inside the test process that plays the e-way bill portal for generating and
 * cancelling bills. Each POST handler parses the body, collects rule violations, records the call
 * and then answers according to the mode. Handlers run on the server's threads while the test
 * reads results and changes settings, so the shared state is either atomic or guarded by m_mutex.
 * The constructor returns once the server is running, and the destructor stops it before joining
 * its thread.
 */
#include "support/FakeGsp.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <httplib.h>

#include <chrono>

namespace qv::test {

namespace {

// One row of a request table, used by checkFields for both presence and form. Text and Code are
// checked alike: the value must be a JSON string matching the pattern, so a row of either type
// needs one, while a Number row leaves it null. A transDistance of "120" passes, whereas the bare
// number 120 is reported as not being text.
struct Field {
    const char* name;
    enum Type { Text, Number, Code } type;
    const char* pattern; // for texts and codes
};

// The portal's generate request (names and the form of each value).
const Field kRequestFields[] = {
    {"supplyType", Field::Code, "^[OI]$"},
    {"subSupplyType", Field::Code, "^([1-9]|1[0-2])$"},
    {"subSupplyDesc", Field::Text, "^.{0,20}$"},
    {"docType", Field::Code, "^(INV|BIL|BOE|CHL|OTH)$"},
    {"docNo", Field::Text, "^[A-Za-z0-9/-]{1,16}$"},
    {"docDate", Field::Text, "^\\d{2}/\\d{2}/\\d{4}$"},
    {"fromGstin", Field::Text, "^([0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]|URP)$"},
    {"fromTrdName", Field::Text, "^.{0,100}$"},
    {"fromAddr1", Field::Text, "^.{0,120}$"},
    {"fromAddr2", Field::Text, "^.{0,120}$"},
    {"fromPlace", Field::Text, "^.{0,50}$"},
    {"fromPincode", Field::Number, nullptr},
    {"fromStateCode", Field::Number, nullptr},
    {"actFromStateCode", Field::Number, nullptr},
    {"toGstin", Field::Text, "^([0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]|URP)$"},
    {"toTrdName", Field::Text, "^.{0,100}$"},
    {"toAddr1", Field::Text, "^.{0,120}$"},
    {"toAddr2", Field::Text, "^.{0,120}$"},
    {"toPlace", Field::Text, "^.{0,50}$"},
    {"toPincode", Field::Number, nullptr},
    {"toStateCode", Field::Number, nullptr},
    {"actToStateCode", Field::Number, nullptr},
    {"transactionType", Field::Number, nullptr},
    {"totalValue", Field::Number, nullptr},
    {"cgstValue", Field::Number, nullptr},
    {"sgstValue", Field::Number, nullptr},
    {"igstValue", Field::Number, nullptr},
    {"cessValue", Field::Number, nullptr},
    {"totInvValue", Field::Number, nullptr},
    {"transporterId", Field::Text, "^([0-9]{2}[A-Z0-9]{13})?$"},
    {"transporterName", Field::Text, "^.{0,100}$"},
    {"transDocNo", Field::Text, "^.{0,15}$"},
    {"transMode", Field::Code, "^[1-4]$"},
    {"transDistance", Field::Code, "^\\d{1,4}$"},
    {"transDocDate", Field::Text, "^(\\d{2}/\\d{2}/\\d{4})?$"},
    {"vehicleNo", Field::Text, "^[A-Z0-9]{0,15}$"},
    {"vehicleType", Field::Code, "^[RO]$"},
};

// The same kind of table for one entry of itemList. Each row is mandatory, so adding one here
// makes requests without that field fail.
const Field kItemFields[] = {
    {"productName", Field::Text, "^.{0,100}$"}, {"productDesc", Field::Text, "^.{0,100}$"},
    {"hsnCode", Field::Number, nullptr},      {"quantity", Field::Number, nullptr},
    {"qtyUnit", Field::Text, "^[A-Z]{3}$"},  {"taxableAmount", Field::Number, nullptr},
    {"cgstRate", Field::Number, nullptr},     {"sgstRate", Field::Number, nullptr},
    {"igstRate", Field::Number, nullptr},     {"cessRate", Field::Number, nullptr},
};

// Checks in both directions: each table row must be present and well formed in the object, and
// each key of the object must be known. N is deduced from the array, so a table can grow without a
// count to maintain. `where` is put before the names, giving for example "itemList[0].qtyUnit has
// an invalid value: kg".
template <size_t N>
void checkFields(const QJsonObject& o, const Field (&fields)[N], const QString& where, QStringList& problems)
{
    for (const Field& f : fields) {
        const QJsonValue v = o.value(QLatin1String(f.name));
        const QString name = where + QLatin1String(f.name);
        // Undefined means the key is absent. A key holding null gets past this test and is
        // reported for its type instead.
        if (v.isUndefined()) {
            problems << name + QStringLiteral(" is missing");
        } else if (f.type == Field::Number) {
            if (!v.isDouble())
                problems << name + QStringLiteral(" must be a number");
        } else if (!v.isString()) {
            // The patterns are anchored at both ends, so the whole value has to fit. An optional
            // text is one whose pattern accepts the empty string; it must still be sent. As a dot
            // does not match a line break, an address with one in the middle is refused.
            problems << name + QStringLiteral(" must be text");
        } else if (!QRegularExpression(QLatin1String(f.pattern)).match(v.toString()).hasMatch()) {
            problems << name + QStringLiteral(" has an invalid value: ") + v.toString();
        }
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
        // These keys are let through without a look at their values, at the top level and inside
        // items alike; the content of itemList is examined by check.
        bool known = it.key() == QLatin1String("itemList") || it.key() == QLatin1String("cessNonAdvolValue")
            || it.key() == QLatin1String("otherValue") || it.key() == QLatin1String("cessNonadvol");
        for (const Field& f : fields)
            known = known || it.key() == QLatin1String(f.name);
        if (!known)
            problems << where + it.key() + QStringLiteral(" is not a field of the portal");
    }
}

} // namespace

QStringList FakeGsp::check(const QJsonObject& request)
{
    QStringList problems;
    checkFields(request, kRequestFields, QString(), problems);
    const QJsonArray items = request.value(QLatin1String("itemList")).toArray();
    // toArray yields an empty array for a missing or wrongly typed itemList too, so this one
    // message covers those cases.
    if (items.isEmpty())
        problems << QStringLiteral("itemList must hold at least one item");
    // An entry that is not an object becomes an empty one and is reported with all its fields
    // missing.
    for (qsizetype i = 0; i < items.size(); ++i)
        checkFields(items.at(i).toObject(), kItemFields, QStringLiteral("itemList[%1].").arg(i), problems);
    // The patterns of both fields accept an empty string, so the rule that one of them must be
    // filled needs its own test.
    if (request.value(QLatin1String("transporterId")).toString().isEmpty() && request.value(QLatin1String("vehicleNo")).toString().isEmpty())
        problems << QStringLiteral("transporterId or vehicleNo is required");
    return problems;
}

QStringList FakeGsp::checkCancel(const QJsonObject& request)
{
    QStringList problems;
    const QJsonValue number = request.value(QLatin1String("ewbNo"));
    // Accepts 100000000000 up to 999999999999, which includes the numbers handed out by the
    // generate handler.
    if (!number.isDouble() || number.toDouble() < 1e11 || number.toDouble() >= 1e12)
        problems << QStringLiteral("ewbNo must be the twelve-digit e-way bill number");
    const QJsonValue reason = request.value(QLatin1String("cancelRsnCode"));
    // A fraction such as 2.5 is refused along with numbers outside 1 to 4.
    if (!reason.isDouble() || reason.toInt() < 1 || reason.toInt() > 4 || reason.toDouble() != reason.toInt())
        problems << QStringLiteral("cancelRsnCode must be 1, 2, 3 or 4");
    const QJsonValue remark = request.value(QLatin1String("cancelRmrk"));
    // An empty remark passes, but leaving the key out does not.
    if (!remark.isString() || remark.toString().size() > 50)
        problems << QStringLiteral("cancelRmrk must be text of at most 50 characters");
    for (auto it = request.begin(); it != request.end(); ++it) {
        if (it.key() != QLatin1String("ewbNo") && it.key() != QLatin1String("cancelRsnCode") && it.key() != QLatin1String("cancelRmrk"))
            problems << it.key() + QStringLiteral(" is not a field of the portal");
    }
    return problems;
}

FakeGsp::FakeGsp()
    : m_http(std::make_unique<httplib::Server>())
{
    m_validUpto = QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss AP"));
    // The handler captures `this`, so the object has to outlive the server's threads; the
    // destructor sees to that.
    m_http->Post(path().toStdString(), [this](const httplib::Request& req, httplib::Response& res) {
        // Keeps this request's own count, so that requests handled at the same time still get
        // different bill numbers. Refused requests count as well.
        const int n = ++m_calls;
        Call call;
        // Malformed JSON ends up as an empty object, which check then reports as a request with
        // every field missing.
        call.body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        call.gstin = QString::fromStdString(req.get_header_value("gstin"));
        call.username = QString::fromStdString(req.get_header_value("username"));
        call.password = QString::fromStdString(req.get_header_value("password"));
        call.problems = check(call.body);
        QString validUpto;
        {
            // The lock ends before the delay below. Holding it while sleeping would block lastCall
            // and setValidUpto for the whole wait; this way a test can inspect a slow request
            // before its answer is out.
            std::lock_guard lock(m_mutex);
            m_last = call;
            validUpto = m_validUpto;
        }
        // Slow only postpones the answer: afterwards a sound request succeeds and a faulty one
        // gets its 400.
        if (m_mode == Mode::Slow)
            std::this_thread::sleep_for(std::chrono::seconds(m_slowSeconds.load()));
        QJsonObject out;
        if (!call.problems.isEmpty()) {
            res.status = 400;
            out = {{QStringLiteral("status"), QStringLiteral("0")},
                   {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), call.problems.join(QStringLiteral("; "))}}}};
        } else if (m_mode == Mode::Refuse) {
            // The HTTP status is left alone here, so the refusal arrives as 200 and a client has
            // to read "status" in the body to notice it.
            out = {{QStringLiteral("status"), QStringLiteral("0")},
                   {QStringLiteral("error"), QJsonObject{{QStringLiteral("errorCodes"), QStringLiteral("604")},
                                                         {QStringLiteral("message"), QStringLiteral("E-way bill is already generated for this document number")}}}};
        } else {
            // The first request gets 331000000001 if it is answered with success; a refused
            // request before it leaves a gap in the numbers.
            out = {{QStringLiteral("status"), QStringLiteral("1")},
                   {QStringLiteral("data"), QJsonObject{{QStringLiteral("ewayBillNo"), 331000000000LL + n},
                                                        {QStringLiteral("ewayBillDate"), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss AP"))},
                                                        {QStringLiteral("validUpto"), validUpto}}}};
        }
        res.set_content(QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    });
    m_http->Post(cancelPath().toStdString(), [this](const httplib::Request& req, httplib::Response& res) {
        // Counted and recorded apart from generate requests, so a cancellation leaves calls() and
        // lastCall() as they were.
        ++m_cancelCalls;
        Call call;
        call.body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        call.gstin = QString::fromStdString(req.get_header_value("gstin"));
        call.username = QString::fromStdString(req.get_header_value("username"));
        call.password = QString::fromStdString(req.get_header_value("password"));
        call.problems = checkCancel(call.body);
        {
            std::lock_guard lock(m_mutex);
            m_lastCancel = call;
        }
        if (m_mode == Mode::Slow)
            std::this_thread::sleep_for(std::chrono::seconds(m_slowSeconds.load()));
        QJsonObject out;
        if (!call.problems.isEmpty()) {
            res.status = 400;
            out = {{QStringLiteral("status"), QStringLiteral("0")},
                   {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), call.problems.join(QStringLiteral("; "))}}}};
        } else if (m_mode == Mode::Refuse) {
            out = {{QStringLiteral("status"), QStringLiteral("0")},
                   {QStringLiteral("error"), QJsonObject{{QStringLiteral("errorCodes"), QStringLiteral("312")},
                                                         {QStringLiteral("message"), QStringLiteral("This eway bill is either not generated by you or cancelled")}}}};
        } else {
            // Returns the number from the request itself; whether this server ever issued it is
            // not looked up.
            out = {{QStringLiteral("status"), QStringLiteral("1")},
                   {QStringLiteral("data"), QJsonObject{{QStringLiteral("ewayBillNo"), call.body.value(QLatin1String("ewbNo"))},
                                                        {QStringLiteral("cancelDate"), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss AP"))}}}};
        }
        res.set_content(QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    });
    // Binding happens before the thread starts, so the port chosen by the system is already known
    // when baseUrl is first called.
    m_port = m_http->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_http->listen_after_bind(); });
    // Waits until the listening loop is up, so that a short-lived object cannot reach stop()
    // before the loop has begun.
    while (!m_http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeGsp::~FakeGsp()
{
    // Stopping first makes listen_after_bind return; joining before that would wait forever. After
    // the join, the members used by the handlers can be destroyed.
    m_http->stop();
    m_thread.join();
}

QString FakeGsp::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

// Affects requests that take the lock after this call; one already waiting out its delay keeps the
// text it copied. The format is not checked.
void FakeGsp::setValidUpto(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_validUpto = text;
}

// Hands out a copy made under the lock, so a later request cannot change it. Before the first
// generate request it is an empty Call, whose empty `problems` should not be taken for a sound
// request; calls() tells the two apart.
FakeGsp::Call FakeGsp::lastCall() const
{
    std::lock_guard lock(m_mutex);
    return m_last;
}

FakeGsp::Call FakeGsp::lastCancel() const
{
    std::lock_guard lock(m_mutex);
    return m_lastCancel;
}

} // namespace qv::test
