// Runs the stand-in cloud on its own, for a till started by hand against it.
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "cloud/standin_cloud.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tillora stand-in restaurant cloud"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("8080"));
    QCommandLineOption tlsOption(QStringLiteral("tls"), QStringLiteral("Serve HTTPS with a certificate made at start."));
    parser.addOption(portOption);
    parser.addOption(tlsOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "tillora_cloud: bad port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    tillora::cloud::StandinCloud::Options options;
    options.port = static_cast<quint16>(port);
    options.tls = parser.isSet(tlsOption);
    // Run by hand for hours: keep only the latest requests.
    options.keptRequests = 500;
    tillora::cloud::StandinCloud cloud(options);
    if (!cloud.start()) {
        std::fprintf(stderr, "tillora_cloud: cannot listen: %s\n", qPrintable(cloud.errorString()));
        return 1;
    }
    std::printf("Stand-in cloud at %s (restaurant code \"%s\", sign in as %s / %s; "
                "a second restaurant \"%s\", %s / %s)\n",
                qPrintable(cloud.apiBaseUrl()), tillora::cloud::demo::kTenant, tillora::cloud::demo::kCashierUsername,
                tillora::cloud::demo::kCashierPassword, tillora::cloud::second::kTenant,
                tillora::cloud::second::kCashierUsername, tillora::cloud::second::kCashierPassword);
    std::fflush(stdout);
    return app.exec();
}
