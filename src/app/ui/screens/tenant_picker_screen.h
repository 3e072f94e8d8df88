#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "data/tenant_slug.h"
#include "state/state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QBoxLayout;
class QVBoxLayout;

namespace tillora {

class BoxedNotice;
class OverlayHost;
class ProgressRing;
class SvgImage;

// The first screen of a till without a restaurant code: the cashier types
// the code, sees which address the till will talk to, and continues. Storing
// the code is all that continuing does; the root then moves on to sign-in.
class TenantPickerScreen : public QWidget {
    Q_OBJECT
public:
    // `urlTemplate` is the build's restaurant URL template; tests pass their own.
    TenantPickerScreen(state::Container& container, OverlayHost& overlays, QWidget* parent = nullptr,
        QString urlTemplate = tenantUrlTemplate());

    bool isBusy() const { return busy_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct PickerError {
        QString title;
        QString message;
        bool retry = false;
    };

    void continueWithCode();
    void refresh();
    void retranslate();
    void applyMetrics();
    void styleButtonContent();
    QString previewText(const QString& code) const;

    state::Container& container_;
    QString urlTemplate_;
    bool busy_ = false;
    bool focused_ = false;
    std::optional<PickerError> error_;

    QWidget* card_;
    QVBoxLayout* cardLayout_;
    QBoxLayout* pageLayout_;
    SvgImage* logo_;
    QLabel* tagline_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* fieldLabel_;
    QLineEdit* field_;
    QLabel* fieldHelp_;
    QLabel* preview_;
    BoxedNotice* misconfigured_ = nullptr;
    QWidget* errorArea_;
    QWidget* errorBlock_;
    QLabel* errorTitle_;
    QLabel* errorMessage_;
    QPushButton* continue_;
    ProgressRing* ring_;
    QLabel* continueLabel_;
    QLabel* continueArrow_;
    BoxedNotice* deviceNotice_;
    std::vector<std::pair<QSpacerItem*, int>> gaps_;
};

}  // namespace tillora
