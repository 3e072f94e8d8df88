#pragma once

#include <QProcess>
#include <QString>

namespace tillora::test {

// What a shell pipeline printed, and whether it ended well.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `script` with bash and waits for it; for tools that need no event
// loop of ours (openssl, zbarimg).
inline ToolRun runTool(const QString& script)
{
    QProcess process;
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    process.waitForFinished(60'000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The pin of a PEM certificate file as the standard tools compute it:
// Base64 of SHA-256 over the DER SubjectPublicKeyInfo.
inline QString opensslPin(const QString& certFile)
{
    return QString::fromLatin1(
        runTool(QStringLiteral("openssl x509 -in '%1' -pubkey -noout | openssl pkey -pubin -outform der | "
                               "openssl dgst -sha256 -binary | base64 -w0")
                    .arg(certFile))
            .out.trimmed());
}

}  // namespace tillora::test
