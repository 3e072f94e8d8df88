#pragma once

#include <optional>

#include <QFile>
#include <QTemporaryDir>

namespace tillora::test {

// A program that writes down how it was started: one "[argument]" line per
// argument, then "env=" the customer display's environment value, then
// "request=" the file named by TILLORA_TEST_REQUEST_FILE as it found it
// (when that is set), then "inherited=" TILLORA_TEST_INHERITED. It stands in
// for this executable where a test must not start a second copy of itself.
class RecordingProgram {
public:
    RecordingProgram()
    {
        QFile script(path());
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n"
                     "out=\"$(dirname \"$0\")/started\"\n"
                     "{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                     "  printf 'env=%s\\n' \"$TILLORA_CUSTOMER_DISPLAY\"\n"
                     "  [ -n \"$TILLORA_TEST_REQUEST_FILE\" ] && printf 'request=%s\\n' \"$(cat \"$TILLORA_TEST_REQUEST_FILE\")\"\n"
                     "  printf 'inherited=%s\\n' \"$TILLORA_TEST_INHERITED\"; } > \"$out.tmp\" 2>/dev/null\n"
                     "mv \"$out.tmp\" \"$out\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return folder_.filePath(QStringLiteral("display")); }

    // What it wrote, once it ran.
    std::optional<QString> record() const
    {
        QFile file(folder_.filePath(QStringLiteral("started")));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll());
    }

private:
    QTemporaryDir folder_;
};

}  // namespace tillora::test
