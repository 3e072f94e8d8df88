#include "support/test_source.h"

#include <QDir>

namespace tillora::test {

QString testSourcePath(const QString& relative)
{
    // The folder comes from the build, not from __FILE__: a compiler cache
    // with a base folder turns __FILE__ into a path relative to somewhere else.
    return QDir(QStringLiteral(TILLORA_TESTS_SOURCE_DIR)).filePath(relative);
}

}  // namespace tillora::test
