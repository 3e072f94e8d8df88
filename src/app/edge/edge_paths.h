#pragma once

#include <QString>

namespace tillora {

// The edge folder, "edge" in the application-support folder, and every file
// the edge keeps in it. Each getter makes sure the folder exists first (those
// of the orders folder make that one too) and throws FileError when it can't.
class EdgePaths {
public:
    static QString root();
    static QString identityFile();       // "identity.json"
    static QString keyFile();            // "edge_key.pem"
    static QString certFile();           // "edge_cert.pem"
    static QString devicesFile();        // "devices.json"
    static QString staffSessionsFile();  // "staff_sessions.json"
    static QString staffKeyFile();       // "staff_token.key", mode 0600
    static QString branchConfigFile();   // "branch.json", only ever read
    static QString preferencesFile();    // "preferences.json"
    static QString ordersDir();          // "orders"
    // uuid + ".json" in the orders folder. Throws std::invalid_argument when
    // that is not a plain file name, so no uuid can point outside the folder.
    static QString orderFile(const QString& uuid);
    // "snapshot_" + resource + ".json"; throws std::invalid_argument as above.
    static QString snapshotFile(const QString& resource);
};

}  // namespace tillora
