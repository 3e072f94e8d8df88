/*
 * Turns the cloud's loosely typed money values into text and numbers for the cash-session screens,
 * and turns typed amounts and failures into something those screens can use. posMoneyText and
 * posMoneyAmount read the same value in two independent ways, so a value may have a text and no
 * number. posWordedDifference joins both readings and takes its word from posDifferenceLook.
 * readSessionAmount and sessionMoneyText go the other way, from typed text to a number and from a
 * number to grouped text. The functions keep no state between calls.
 */
#include "ui/screens/pos_session_texts.h"

#include <cmath>

#include <QRegularExpression>

#include "async/detached_task.h"
#include "data/remote/api_exception.h"
#include "data/repositories/cloud_values.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// An amount as text: an integer without a fraction, a real in its shortest form.
QString numberText(const Json& number)
{
    // Integers skip the double path, so a large whole amount keeps all its digits. A real 12.50
    // gives "12.5" and a real 12.0 gives "12".
    if (number.is_number_integer())
        return QString::number(number.get<qint64>());
    return QString::number(number.get<double>(), 'g', QLocale::FloatingPointShortest);
}

}  // namespace

std::optional<QString> posMoneyText(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_object()) {
        // An empty "formatted" doesn't end the search: {"formatted": "", "amount": 7} falls
        // through to the amount and gives "7".
        if (const Json* formatted = presentValue(*value, "formatted")) {
            const QString text = plainText(*formatted);
            if (!text.isEmpty())
                return text;
        }
        if (const Json* amount = presentValue(*value, "amount"))
            return amount->is_number() ? numberText(*amount) : plainText(*amount);
        return std::nullopt;
    }
    const QString text = value->is_number() ? numberText(*value) : plainText(*value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<double> posMoneyAmount(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_object()) {
        const Json* amount = presentValue(*value, "amount");
        // An amount sent as text, such as "5.00", is not parsed: it can be displayed but has no
        // sign to judge.
        if (amount && amount->is_number())
            return amount->get<double>();
        return std::nullopt;
    }
    if (value->is_number())
        return value->get<double>();
    return std::nullopt;
}

DifferenceLook posDifferenceLook(const AppLocalizations& l10n, double difference)
{
    // The comparison has no tolerance, so a difference of 0.001 already counts as over.
    if (difference == 0)
        return {QColor(0xFFE3F5EC), QColor(0xFF187A4C), glyphs::checkCircle, l10n.t(QStringLiteral("Exact"))};
    if (difference > 0)
        return {QColor(0xFFFFF3D6), QColor(0xFF8A5300), glyphs::arrowUpward, l10n.t(QStringLiteral("Over"))};
    return {QColor(0xFFFDE8E8), QColor(0xFFB42A2A), glyphs::arrowDownward, l10n.t(QStringLiteral("Short"))};
}

std::optional<QString> posWordedDifference(const AppLocalizations& l10n, const Json* value)
{
    const std::optional<QString> text = posMoneyText(value);
    if (!text)
        return std::nullopt;
    // {"formatted": "$5.00", "amount": 5} becomes "$5.00 · Over", while a bare text "5.00" has no
    // amount and stays unworded.
    const std::optional<double> amount = posMoneyAmount(value);
    if (!amount)
        return text;
    return *text + QStringLiteral(" · ") + posDifferenceLook(l10n, *amount).label;
}

// Rethrows the stored exception to sort it by type, so `error` must not be null. The failure kind
// is tested before the status code, and a status without its own wording shows the exception's
// message.
QString sessionErrorText(const AppLocalizations& l10n, std::exception_ptr error, bool closing)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        if (failure.kind() == ApiErrorKind::network)
            return l10n.t(QStringLiteral("Could not reach the server — try again"));
        if (failure.kind() == ApiErrorKind::unauthorized)
            return l10n.t(QStringLiteral("Sign in again"));
        if (failure.statusCode() == 403)
            return l10n.t(closing ? QStringLiteral("You are not allowed to close this session")
                                  : QStringLiteral("You are not allowed to open a session — ask a manager"));
        if (failure.statusCode() == 400)
            return l10n.t(QStringLiteral("This session is already closed"));
        return l10n.t(failure.message());
    } catch (...) {
        return describeError(std::current_exception());
    }
}

std::optional<double> readSessionAmount(const QString& text)
{
    static const QRegularExpression plainDecimal(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!plainDecimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

QString sessionMoneyText(double value, int precision, const MoneyStyle& style)
{
    QString fixed = QString::number(value, 'f', std::max(0, precision));
    QString sign;
    if (fixed.startsWith(u'-')) {
        sign = QStringLiteral("-");
        fixed.remove(0, 1);
    }
    const qsizetype point = fixed.indexOf(u'.');
    QString whole = point < 0 ? fixed : fixed.left(point);
    QString fraction = point < 0 ? QString() : fixed.mid(point + 1);
    // Commas go in from the right, so each insertion leaves the positions still to come unchanged:
    // "1234567" becomes "1234,567", then "1,234,567". The sign is already cut off, otherwise
    // "-123456" would get a comma right after its minus.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    // -0.004 at 2 decimals is first written "-0.00"; once the fraction is trimmed away only "0" is
    // left, and the sign goes too.
    if (whole.count(u'0') + whole.count(u',') == whole.size() && fraction.isEmpty())
        sign.clear();  // a negative zero reads as 0
    QString number = sign + whole;
    if (!fraction.isEmpty())
        number += u'.' + fraction;
    return style.wrap(number);
}

}  // namespace tillora
