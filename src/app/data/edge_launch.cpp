/*
 * Reads the edge launch from the arguments first and turns to TILLORA_EDGE only when --edge is
 * absent.
 */
#include "data/edge_launch.h"

namespace tillora {

namespace {

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

std::optional<EdgeLaunch> edgeArgs(const QStringList& arguments)
{
    if (arguments.contains(QStringLiteral("--edge"))) {
        const qsizetype at = arguments.indexOf(QStringLiteral("--port"));
        // With --port last, at + 1 equals size() and reading the next argument would run past the
        // end.
        if (at < 0 || at + 1 >= arguments.size())
            return EdgeLaunch{};
        return EdgeLaunch{wholeNumber(arguments[at + 1])};
    }

    const QString fromEnvironment = qEnvironmentVariable("TILLORA_EDGE");
    if (fromEnvironment.isEmpty() || fromEnvironment == QLatin1String("0") ||
        fromEnvironment.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // A value of 9000 gives port 9000; "yes" gives a launch without a port.
    return EdgeLaunch{wholeNumber(fromEnvironment.trimmed())};
}

}  // namespace tillora
