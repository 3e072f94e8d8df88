/*
 * Tallies the outcomes of a drain's pushes and renders the tally as JSON and as one line of text.
 * The text is built from the JSON, so a key added to or left out of toJson changes both.
 */
#include "edge/edge_drain_report.h"

#include <QStringList>

namespace tillora {

void EdgeDrainReport::record(EdgePushOutcome outcome)
{
    switch (outcome) {
    case EdgePushOutcome::confirmed: ++confirmed; break;
    case EdgePushOutcome::rejected: ++rejected; break;
    case EdgePushOutcome::blocked: ++blocked; break;
    case EdgePushOutcome::unavailable: ++unavailable; break;
    }
}

Json EdgeDrainReport::toJson() const
{
    Json json = Json::object();
    if (skipped)
        json["skipped"] = true;
    if (reason)
        json["reason"] = toUtf8(*reason);
    // Derived from the four counts below it: 3 confirmed, 1 rejected and 2 unavailable give 6, and
    // orders already handled do not add to it.
    json["attempted"] = attempted();
    json["confirmed"] = confirmed;
    json["rejected"] = rejected;
    json["blocked"] = blocked;
    json["unavailable"] = unavailable;
    if (alreadyHandled > 0)
        json["already_handled"] = alreadyHandled;
    if (stoppedEarly)
        json["stopped_early"] = true;
    return json;
}

QString EdgeDrainReport::toText() const
{
    QStringList pairs;
    const Json json = toJson();
    // Dumping a string would put it in quotes, so strings are taken as they are: reason:
    // already_draining.
    for (const auto& [key, value] : json.items())
        pairs.append(fromUtf8(key) + QStringLiteral(": ") + (value.is_string() ? fromUtf8(value.get<std::string>())
                                                                                : fromUtf8(value.dump())));
    return u'{' + pairs.join(QStringLiteral(", ")) + u'}';
}

}  // namespace tillora
