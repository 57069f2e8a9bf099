#pragma once
#include <QException>
#include <QString>

namespace qv {

// The failure of a service request: the message a screen shows unchanged in its error line, and the
// HTTP status of the answer (0 when no answer arrived: refused, unreachable, timed out).
class ApiError : public QException {
public:
    explicit ApiError(QString message, int status = 0)
        : m_message(std::move(message))
        , m_status(status)
    {
    }

    const QString& message() const { return m_message; }
    int status() const { return m_status; }

    void raise() const override { throw *this; }
    ApiError* clone() const override { return new ApiError(*this); }

private:
    QString m_message;
    int m_status;
};

} // namespace qv
