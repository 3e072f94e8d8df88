#pragma once

#include <memory>

#include <QObject>
#include <QStringList>

namespace tillora::platform {

// The machine's network links as the connectivity service reports them: a
// list of link kinds ("ethernet", "wifi", "mobile", "other"), or the single
// kind "none" when there is no link. Callers only tell "none" apart.
class LinkState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LinkState() override = default;

    // A one-off look at the links right now.
    virtual QStringList check() = 0;

signals:
    // After every change the service notices.
    void linksChanged(const QStringList& kinds);
};

// Qt's network information where a backend loads and knows the reachability;
// otherwise the machine's interfaces, looked at again every few seconds.
std::shared_ptr<LinkState> makeSystemLinkState();

// Kinds from the interfaces that are up, running, not loopback and have an
// address: what the fallback reports.
QStringList linkKindsFromInterfaces();

}  // namespace tillora::platform
