/*
 * Passes the request to start a customer display between processes in three forms: arguments, an
 * environment variable and a short-lived file. The two text forms share the order cart, code,
 * language, and the file puts the time of writing in front. CustomerDisplayLaunch declares the
 * language before the code, so the indexes in its initializers run backwards. Parts are split at
 * '|' without escaping, so no part may contain that character.
 */
#include "data/customer_display_launch.h"

#include <QFile>

#include "async/clock.h"
#include "data/support_folder.h"
#include "data/expected_failure.h"

namespace tillora {

namespace {

// A part that is absent and one that is empty both give none, so "cart" and "cart||" read alike.
std::optional<QString> nonEmpty(const QStringList& parts, qsizetype index)
{
    if (index >= parts.size() || parts[index].isEmpty())
        return std::nullopt;
    return parts[index];
}

// The argument after the first `flag`; none when the flag is missing or last.
std::optional<QString> valueAfter(const QStringList& arguments, const QString& flag)
{
    const qsizetype at = arguments.indexOf(flag);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

}  // namespace

std::optional<CustomerDisplayLaunch> customerDisplayArgs(const QStringList& arguments)
{
    // The arguments win as a whole: once they name a cart, a missing language or code is not
    // filled in from the environment.
    if (auto cart = valueAfter(arguments, QStringLiteral("--customer-display")))
        return CustomerDisplayLaunch{*cart, valueAfter(arguments, QStringLiteral("--locale")),
                                     valueAfter(arguments, QStringLiteral("--tenant"))};

    const QString fromEnvironment = qEnvironmentVariable("TILLORA_CUSTOMER_DISPLAY");
    if (fromEnvironment.isEmpty())
        return std::nullopt;
    const QStringList parts = fromEnvironment.split(QLatin1Char('|'));
    // split gives at least one part, so index 0 exists even without a '|'.
    if (parts[0].isEmpty())
        return std::nullopt;
    return CustomerDisplayLaunch{parts[0], nonEmpty(parts, 2), nonEmpty(parts, 1)};
}

std::optional<CustomerDisplayLaunch> readCustomerDisplayRequest()
{
    try {
        QFile file(supportFilePath(QString::fromLatin1(kCustomerDisplayRequestFile)));
        if (!file.exists())
            return std::nullopt;
        // A file that can't be read is left for whoever can.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        // Asked before close, which can clear the error.
        const bool read = file.error() == QFileDevice::NoError;
        file.close();
        if (!read)
            return std::nullopt;
        // Stale, damaged or taken: a request is used at most once.
        file.remove();
        const QString text = QString::fromUtf8(bytes);

        const QStringList parts = text.split(QLatin1Char('|'));
        if (parts.size() < 2)
            return std::nullopt;
        bool isNumber = false;
        qint64 writtenAt = parts[0].toLongLong(&isNumber);
        // A time that does not read counts as 1970, and the age check then refuses it as too old.
        if (!isNumber)
            writtenAt = 0;
        const qint64 age = Clock::current().nowMs() - writtenAt;
        // A negative age means the time lies ahead of the clock, for example after the clock was
        // set back, and is refused. An age of exactly 30,000 ms is still taken, 30,001 is not.
        if (age < 0 || age > kCustomerDisplayRequestMaxAgeMs)
            return std::nullopt;
        // The leading time shifts every part by one against the environment form: code at 2,
        // language at 3.
        return CustomerDisplayLaunch{parts[1], nonEmpty(parts, 3), nonEmpty(parts, 2)};
    } catch (...) {
        // No folder may be used, or no request: no customer display.
        recordUnexpected(std::current_exception(), QStringLiteral("customer-display-request"));
        return std::nullopt;
    }
}

void forgetCustomerDisplayRequestFor(const QString& cartId)
{
    try {
        QFile file(supportFilePath(QString::fromLatin1(kCustomerDisplayRequestFile)));
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return;
        const QStringList parts = QString::fromUtf8(file.readAll()).split(QLatin1Char('|'));
        file.close();
        // The age plays no part here, so a stale request for this cart is removed as well.
        if (parts.size() >= 2 && parts[1] == cartId)
            file.remove();
    } catch (...) {
        recordUnexpected(std::current_exception(), QStringLiteral("customer-display-request"));
    }
}

QStringList customerDisplayArguments(const CustomerDisplayLaunch& launch)
{
    QStringList arguments{QStringLiteral("--customer-display"), launch.cartId};
    // An empty code is left out like a missing one; passed on, it would come back from
    // customerDisplayArgs as a present but empty text. The language below follows the same rule.
    if (launch.tenantSlug && !launch.tenantSlug->isEmpty())
        arguments << QStringLiteral("--tenant") << *launch.tenantSlug;
    if (launch.locale && !launch.locale->isEmpty())
        arguments << QStringLiteral("--locale") << *launch.locale;
    return arguments;
}

QString customerDisplayEnvironmentValue(const CustomerDisplayLaunch& launch)
{
    return launch.cartId + u'|' + launch.tenantSlug.value_or(QString()) + u'|' + launch.locale.value_or(QString());
}

QByteArray customerDisplayRequestLine(const CustomerDisplayLaunch& launch, qint64 writtenAtMs)
{
    // Cart 12 with code abc and language ar, written at 1000, gives "1000|12|abc|ar"; without code
    // and language it gives "1000|12||".
    return QByteArray::number(writtenAtMs) + '|' + customerDisplayEnvironmentValue(launch).toUtf8();
}

}  // namespace tillora
