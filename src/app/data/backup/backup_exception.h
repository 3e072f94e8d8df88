#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

namespace tillora {

// A backup that failed, as the manager is told: the message is an English
// source text the screen translates; the detail is the technical cause,
// shown as it is.
class BackupException : public std::runtime_error {
public:
    explicit BackupException(QString message, std::optional<QString> detail = std::nullopt);

    const QString& message() const { return message_; }
    const std::optional<QString>& detail() const { return detail_; }
    // The message, or the message, ": " and the detail.
    QString toString() const;

    // The messages a backup can end with.
    static QString noDatabase();
    static QString unreadableDatabase();
    static QString tooLarge();
    static QString notSaved();
    static QString notCreated();

private:
    QString message_;
    std::optional<QString> detail_;
};

}  // namespace tillora
