#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program: it carries the text the user sees
// in the standard error box.
class KorvaneError : public std::runtime_error
{
public:
    explicit KorvaneError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};
