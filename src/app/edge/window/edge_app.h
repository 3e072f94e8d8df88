#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "edge/edge_pairing.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace tillora {

class EdgeAddressCard;
class EdgeDetailsCard;
class EdgeDevicesCard;
class EdgePairingCard;
class EdgeRuntime;
class EdgeStatusCard;

// The edge role's only window, a status page for the person setting up the
// edge computer: whether the server runs and where tablets find it, the
// pairing invitation, the paired tablets, the branch and its order store,
// technical details, and the window's language. It shows what the objects it
// is given hold as of its last rebuild, which follows its own actions
// (reading the addresses, showing or renewing a code, copying, changing the
// language); it watches nothing.
class EdgeApp : public QWidget {
    Q_OBJECT
public:
    // Owns the edge from here on: the window lives as long as the process.
    explicit EdgeApp(std::unique_ptr<EdgeRuntime> edge, QWidget* parent = nullptr);
    ~EdgeApp() override;

    EdgeRuntime& edge() const { return *edge_; }
    const QString& language() const { return language_; }
    const QStringList& addresses() const { return addresses_; }
    bool isRefreshing() const { return refreshing_; }
    // Whether an action that reads the addresses first (the opening read
    // included) has not ended yet.
    bool isBusy() const { return actionsRunning_ > 0; }
    std::optional<QString> primaryAddress() const;
    // The first address read found some, and the current ones lack the first
    // of those.
    bool addressChanged() const;
    // The code shown, once one was asked for.
    const std::optional<EdgePairingCode>& code() const { return code_; }
    // What the QR carries and copying puts on the clipboard for `code`.
    EdgePairingPayload payloadFor(const EdgePairingCode& code) const;

    // The window's actions, as its controls call them.
    void refreshAddresses();
    void issueCode();
    void copyPayload();
    void setLanguage(const QString& language);

private:
    static QCoro::Task<> readAddresses(QPointer<EdgeApp> self, bool first);
    static QCoro::Task<> issueCodeAfterReading(QPointer<EdgeApp> self);
    void rebuild();
    void rebuildAppBar();

    std::unique_ptr<EdgeRuntime> edge_;
    QString language_;
    QStringList addresses_;
    QStringList startAddresses_;
    bool refreshing_ = false;
    int actionsRunning_ = 0;
    std::optional<EdgePairingCode> code_;
    bool copied_ = false;

    QHBoxLayout* appBar_ = nullptr;
    QWidget* chip_ = nullptr;
    QToolButton* languageButton_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    EdgeAddressCard* addressCard_ = nullptr;
    EdgePairingCard* pairingCard_ = nullptr;
    EdgeDevicesCard* devicesCard_ = nullptr;
    EdgeStatusCard* statusCard_ = nullptr;
    EdgeDetailsCard* detailsCard_ = nullptr;
};

}  // namespace tillora
