#pragma once
#include <QException>
#include <QString>

namespace qv {

// The failure of a service request: the message a screen shows unchanged in its error line.
class ApiError : public QException {
public:
    explicit ApiError(QString message)
        : m_message(std::move(message))
    {
    }

    const QString& message() const { return m_message; }

    void raise() const override { throw *this; }
    ApiError* clone() const override { return new ApiError(*this); }

private:
    QString m_message;
};

} // namespace qv
