#pragma once

#include <memory>

#include <QFrame>
#include <QPushButton>

#include "ui/overlay/overlay_panel.h"
#include "ui/widgets/connection_source.h"

class QLabel;
class QScrollArea;

namespace tillora {

class ProgressRing;
class TiloDot;

// The panel's coloured box: dot, icon, title and the detail under it.
class StatusHeader : public QFrame {
    Q_OBJECT
public:
    explicit StatusHeader(QWidget* parent = nullptr);
    void show(const LinkStatus& status);
    QString title() const;
    QString detail() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TiloTone tone_ = TiloTone::info;
    TiloDot* dot_ = nullptr;
    QLabel* icon_;
    QLabel* title_;
    QLabel* detail_;
};

// "Synchronization": what the last passes did, in one row.
class SyncSection : public QWidget {
    Q_OBJECT
public:
    explicit SyncSection(QWidget* parent = nullptr);
    void show(const ConnectionInputs& inputs, bool busy);
    QString mainLine() const;
    QString secondLine() const;  // empty when there is none
    TiloTone tone() const { return tone_; }

private:
    QLabel* label_;
    QLabel* icon_;
    QLabel* main_;
    QLabel* second_;
    TiloTone tone_ = TiloTone::neutral;
};

// A full-width button whose content (spinner or icon, then text) is laid
// out by us, so that a spinner can stand where the icon goes.
class PanelButton : public QPushButton {
    Q_OBJECT
public:
    explicit PanelButton(QWidget* parent = nullptr);
    void setContent(const QString& iconName, const QString& title, const QString& subtitle, const QColor& color,
                    bool spinning);
    QString title() const;

protected:
    QLabel* icon_;
    QLabel* title_;
    QLabel* subtitle_;
    ProgressRing* spinner_ = nullptr;
    QColor color_;
};

// The connection panel: the link state in a sentence, the state of the
// synchronisation, "Sync now" and the work-offline switch. Its busy and
// synced flags live as long as it is open.
class ConnectionStatusPanel : public Overlay<bool> {
    Q_OBJECT
public:
    explicit ConnectionStatusPanel(std::shared_ptr<ConnectionSource> source, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    bool hasSynced() const { return synced_; }
    bool canSync() const;

    StatusHeader* statusHeader() const { return header_; }
    SyncSection* syncSection() const { return section_; }
    PanelButton* syncNowButton() const { return syncNow_; }
    PanelButton* workOfflineButton() const { return workOffline_; }
    // The reassurance under the buttons; hidden while connected.
    QLabel* note() const { return note_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<> runSyncNow(QPointer<ConnectionStatusPanel> self, std::shared_ptr<ConnectionSource> source);
    void startSyncNow();
    void toggleOffline();
    void refresh();

    std::shared_ptr<ConnectionSource> source_;
    bool busy_ = false;
    bool synced_ = false;
    QScrollArea* scroll_;
    QWidget* content_;
    QLabel* heading_;
    StatusHeader* header_;
    SyncSection* section_;
    PanelButton* syncNow_;
    PanelButton* workOffline_;
    QLabel* note_;
    QPushButton* close_;
};

// Opens the panel on the overlay host that holds `context`; a click outside
// does not close it.
QCoro::Task<> showConnectionStatusPanel(std::shared_ptr<ConnectionSource> source, QWidget* context);
QCoro::Task<> showConnectionStatusPanel(state::Container& container, QWidget* context);

}  // namespace tillora
