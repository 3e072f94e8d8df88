#include "data/pos/offline_money.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>
#include <QStringList>

namespace tillora {

namespace {

constexpr qint64 maxPrecision = 12;
// How close to a half an amount must lie to count as one: products of
// prices and rates carry binary noise (0.135 × 100 is 13.500000000000002).
constexpr double nearTie = 1e-9;

struct Marks {
    QString group;
    QString decimal;
};

// |amount| × 10^precision as a whole number (a double, so large amounts at a
// high precision cannot overflow an integer).
double scaledAndRounded(double amount, qint64 precision)
{
    const double scaled = std::abs(amount) * std::pow(10.0, static_cast<double>(precision));
    const double below = std::floor(scaled);
    if (std::abs(scaled - below - 0.5) >= nearTie)
        return std::round(scaled);
    if (std::fmod(below, 2.0) == 0.0)
        return below;
    return std::round(scaled);
}

// The sample's number is matched on ASCII digits only.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The marks the sample's number part uses. Its separators are the runs of
// non-digits between its digit runs. Group and decimal mark are never the
// same text: "12,50" and "1.234,5" carry a decimal comma, and a single mark
// before exactly three digits ("1,234") is a group mark.
Marks marksOf(const QString& numberPart)
{
    QStringList separators;
    qsizetype lastDigitRun = 0;
    qsizetype i = 0;
    while (i < numberPart.size()) {
        const qsizetype start = i;
        const bool digit = isAsciiDigit(numberPart[i]);
        while (i < numberPart.size() && isAsciiDigit(numberPart[i]) == digit)
            ++i;
        if (digit)
            lastDigitRun = i - start;
        else
            separators.append(numberPart.mid(start, i - start));
    }

    const qsizetype count = separators.size();
    const bool decimalInSample = count >= 3 || (count == 2 && separators[0] != separators[1])
                                 || (count == 1 && lastDigitRun != 3);
    Marks marks;
    if (decimalInSample)
        marks.decimal = separators.last();
    else
        marks.decimal = count > 0 && separators.first() == u"." ? QStringLiteral(",") : QStringLiteral(".");
    if (count > 0 && separators.first() != marks.decimal)
        marks.group = separators.first();
    else
        marks.group = marks.decimal == u"," ? QStringLiteral(".") : QStringLiteral(",");
    return marks;
}

QString digitsText(double rounded, qint64 precision, const Marks& marks)
{
    QString digits = QString::number(rounded, 'f', 0);
    if (digits.size() < precision + 1)
        digits.prepend(QString(precision + 1 - digits.size(), u'0'));
    const QString whole = digits.left(digits.size() - precision);
    QString fraction = digits.right(precision);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);

    QString text;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += marks.group;
        text += whole[i];
    }
    if (!fraction.isEmpty())
        text += marks.decimal + fraction;
    return text;
}

const Json* examplesFor(const Json& moneyExamples, const QString& languageCode)
{
    if (!moneyExamples.is_object())
        return nullptr;
    for (const std::string& key : {toUtf8(languageCode), std::string("en")}) {
        const auto found = moneyExamples.find(key);
        if (found != moneyExamples.end() && found->is_array())
            return &*found;
    }
    return nullptr;
}

}  // namespace

QString formatOfflineMoney(double amount, const QString& currency, const Json& moneyExamples,
                           const QString& languageCode, qint64 precision)
{
    precision = std::clamp<qint64>(precision, 0, maxPrecision);
    const double rounded = scaledAndRounded(amount, precision);
    // Only an overflow gets here (JSON numbers are finite); it is shown as
    // what it is rather than as digits.
    if (!std::isfinite(rounded))
        return currency.isEmpty() ? QString::number(amount) : currency + u' ' + QString::number(amount);
    // An amount that rounds to zero is written as zero, not "-0".
    const bool negative = amount < 0 && rounded != 0;

    QString sample;
    if (const Json* examples = examplesFor(moneyExamples, languageCode)) {
        const std::size_t element = negative ? 1 : 0;
        if (examples->size() > element)
            sample = jsonText((*examples)[element]);
    }

    static const QRegularExpression numberPattern(QStringLiteral("[0-9]+(?:[^0-9]+[0-9]+)*"));
    const QRegularExpressionMatch number = numberPattern.match(sample);
    if (number.hasMatch()) {
        const QString digits = digitsText(rounded, precision, marksOf(number.captured()));
        return sample.left(number.capturedStart()) + digits + sample.mid(number.capturedEnd());
    }

    QString text = digitsText(rounded, precision, marksOf(QString()));
    if (negative)
        text.prepend(u'-');
    return currency.isEmpty() ? text : currency + u' ' + text;
}

}  // namespace tillora
