// Runs the stand-in cloud on its own, for a till started by hand against it.
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "cloud/central_endpoints.h"
#include "cloud/standin_cloud.h"

// Ends with 2 for a port or release that cannot be read and with 1 when the cloud cannot listen;
// otherwise it runs until the event loop ends.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tillora stand-in restaurant cloud"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("8080"));
    QCommandLineOption tlsOption(QStringLiteral("tls"), QStringLiteral("Serve HTTPS with a certificate made at start."));
    QCommandLineOption centralOption(
        QStringLiteral("central"),
        QStringLiteral("Serve the maker's central API (update checks) on 127.0.0.2 instead of the restaurants."));
    QCommandLineOption releaseOption(QStringLiteral("release"),
                                     QStringLiteral("With --central: the published Windows release, as 1.0.1+15."),
                                     QStringLiteral("version+build"));
    QCommandLineOption mandatoryOption(QStringLiteral("mandatory"),
                                       QStringLiteral("With --release: installing it is mandatory."));
    parser.addOption(portOption);
    parser.addOption(tlsOption);
    parser.addOption(centralOption);
    parser.addOption(releaseOption);
    parser.addOption(mandatoryOption);
    // Prints the help or an error about an unknown option and ends the process itself, so the code
    // below sees only options that parsed.
    parser.process(app);

    bool portOk = false;
    // Text and negative numbers leave portOk false. The upper limit has to be tested before the
    // cast to quint16 below: 65536 would wrap to 0 there, which asks for any free port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "tillora_cloud: bad port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const bool central = parser.isSet(centralOption);
    // The preset has to come first, because the port, TLS and record limit set below are written
    // over it.
    tillora::cloud::StandinCloud::Options options =
        central ? tillora::cloud::StandinCloud::centralApi() : tillora::cloud::StandinCloud::Options{};
    options.port = static_cast<quint16>(port);
    options.tls = parser.isSet(tlsOption);
    // Run by hand for hours: keep only the latest requests.
    options.keptRequests = 500;
    tillora::cloud::StandinCloud cloud(options);
    if (!cloud.start()) {
        std::fprintf(stderr, "tillora_cloud: cannot listen: %s\n", qPrintable(cloud.errorString()));
        return 1;
    }
    if (central) {
        // The release is read only in the central branch, and --mandatory only together with a
        // release.
        if (parser.isSet(releaseOption)) {
            // "1.0.1+15" splits into the version "1.0.1" and build 15. Without a plus sign, or
            // with two, the number of parts is not 2, buildOk stays false and the release is
            // refused.
            const QStringList parts = parser.value(releaseOption).split(u'+');
            bool buildOk = false;
            const qint64 build = parts.size() == 2 ? parts[1].toLongLong(&buildOk) : 0;
            if (!buildOk || build <= 0 || parts[0].trimmed().isEmpty()) {
                std::fprintf(stderr, "tillora_cloud: bad release \"%s\" (write it as 1.0.1+15)\n",
                             qPrintable(parser.value(releaseOption)));
                return 2;
            }
            tillora::cloud::publishRelease(cloud.state(), QStringLiteral("windows"),
                                           {parts[0].trimmed(), build, parser.isSet(mandatoryOption),
                                            tillora::Json{{"en", "Faster receipts."}, {"ar", "إيصالات أسرع."}}});
        }
        std::printf("Stand-in central API at %s\n", qPrintable(cloud.apiBaseUrl()));
        // Output to a pipe is buffered and exec() does not return while the cloud runs, so without
        // the flush a script reading the address would wait for it.
        std::fflush(stdout);
        return app.exec();
    }
    // Prints the address from the running cloud, not from the options: with --port 0 the port is
    // known only after start().
    std::printf("Stand-in cloud at %s (restaurant code \"%s\", sign in as %s / %s; "
                "a second restaurant \"%s\", %s / %s)\n",
                qPrintable(cloud.apiBaseUrl()), tillora::cloud::demo::kTenant, tillora::cloud::demo::kCashierUsername,
                tillora::cloud::demo::kCashierPassword, tillora::cloud::second::kTenant,
                tillora::cloud::second::kCashierUsername, tillora::cloud::second::kCashierPassword);
    std::fflush(stdout);
    return app.exec();
}
