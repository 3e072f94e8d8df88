/*
 * Loads and parses a JSON file for a test, reporting problems through ADD_FAILURE, which marks the
 * test failed without stopping it.
 */
#include "support/json_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

namespace tillora::test {

Json readJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return Json();
    }
    const auto json = parseJson(file.readAll());
    if (!json)
        ADD_FAILURE() << path.toStdString() << " is not JSON";
    return json.value_or(Json());
}

}  // namespace tillora::test
