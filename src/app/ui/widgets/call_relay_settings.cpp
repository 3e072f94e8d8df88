/*
 * Shows the relay's addresses, port and PIN for copying, and posts a test call to the relay on
 * this computer. The constructor builds every widget, puts the spinner page in front and starts
 * load, which fills config_ and addresses_ through showLoaded. Everything shown or copied comes
 * from values(), which is empty until config_ is set. load and test are coroutines that can
 * outlive the dialog, so they hold it by QPointer and check it after waiting.
 */
#include "ui/widgets/call_relay_settings.h"

#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcoronetworkreply.h>

#include "async/clock.h"
#include "async/detached_task.h"
#include "data/call/lan_ip_addresses.h"
#include "data/diagnostics.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

// Both pages share this width, so the dialog does not change width when the spinner gives way to
// the settings.
constexpr int kContentWidth = 420;
// A test call to this computer answers at once or not at all.
constexpr auto kTestCallLimit = std::chrono::seconds(10);
// Translation keys in row order. The order must match the list built in values(), since labels and
// values are paired by index.
const char* const kRowLabels[] = {"Desktop IP", "Port", "PIN"};

}  // namespace

CallRelaySettingsDialog::CallRelaySettingsDialog(QWidget* parent) : Overlay<bool>(parent)
{
    setObjectName(QStringLiteral("call_relay_settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(14);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(glyphLabel(glyphs::phonelinkRing, 24, colors::color(colors::primary)));
    title_ = new QLabel;
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    titleRow->addWidget(title_, 1);
    layout->addLayout(titleRow);

    body_ = new QStackedWidget;
    body_->setFixedWidth(kContentWidth);
    auto* loading = new QWidget;
    auto* loadingLayout = new QHBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(colors::color(colors::primary), 28, 3), 0, Qt::AlignCenter);
    // Added first, so this is page 0 and the one in view at the start; showLoaded switches to page
    // 1 by number.
    body_->addWidget(loading);

    auto* loaded = new QWidget;
    auto* content = new QVBoxLayout(loaded);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    intro_ = new QLabel;
    intro_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(intro_);
    content->addWidget(intro_);
    for (int row = 0; row < 3; ++row) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* label = new QLabel;
        label->setMinimumWidth(96);
        TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(label);
        auto* value = new QLabel;
        value->setObjectName(QStringLiteral("call_relay_value_%1").arg(row));
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Addresses, port and PIN read left to right in either language.
        value->setLayoutDirection(Qt::LeftToRight);
        TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(value);
        auto* copy = new QToolButton;
        copy->setObjectName(QStringLiteral("call_relay_copy_%1").arg(row));
        copy->setAutoRaise(true);
        copy->setIcon(glyphIcon(glyphs::contentCopy, colors::color(colors::muted)));
        copy->setIconSize({20, 20});
        // The row is captured by value because the loop variable is gone by the time of a click.
        // The local button named copy hides the method, hence this->copy.
        connect(copy, &QToolButton::clicked, this, [this, row] { this->copy(row); });
        line->addWidget(label);
        line->addWidget(value, 1);
        line->addWidget(copy);
        content->addLayout(line);
        // The three vectors grow together, so one row index finds the label, value and button of a
        // line. retranslate reads indexes 0 to 2 without a check and must not run before this loop
        // is done.
        rowLabels_.push_back(label);
        rowValues_.push_back(value);
        copyButtons_.push_back(copy);
    }
    auto* hintBox = new QFrame;
    hintBox->setObjectName(QStringLiteral("call_relay_hint"));
    // The id selector keeps the background and radius to the frame; a bare rule would also reach
    // the labels inside it.
    hintBox->setStyleSheet(QStringLiteral("#call_relay_hint { background: #F3F0EA; border-radius: 10px; }"));
    auto* hintLayout = new QHBoxLayout(hintBox);
    hintLayout->setContentsMargins(12, 10, 12, 10);
    hintLayout->setSpacing(8);
    hintLayout->addWidget(glyphLabel(glyphs::infoOutline, 18, colors::color(colors::muted)), 0, Qt::AlignTop);
    hint_ = new QLabel;
    hint_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(hint_);
    hintLayout->addWidget(hint_, 1);
    content->addWidget(hintBox);
    test_ = new QPushButton;
    test_->setObjectName(QStringLiteral("call_relay_test"));
    test_->setProperty("variant", QStringLiteral("outlined"));
    connect(test_, &QPushButton::clicked, this, &CallRelaySettingsDialog::sendTestCall);
    content->addWidget(test_, 0, Qt::AlignLeading);
    body_->addWidget(loaded);
    layout->addWidget(body_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_ = new QPushButton;
    close_->setObjectName(QStringLiteral("call_relay_close"));
    close_->setProperty("variant", QStringLiteral("text"));
    connect(close_, &QPushButton::clicked, this, [this] { dismiss(); });
    actions->addWidget(close_);
    layout->addLayout(actions);

    // Sets the fixed texts at once. No settings are loaded yet, so the value labels stay empty
    // behind the spinner.
    retranslate();
    runDetached(load(this), QStringLiteral("call-relay-settings:load"));
}

QCoro::Task<> CallRelaySettingsDialog::load(QPointer<CallRelaySettingsDialog> self)
{
    // The settings are kept in the coroutine until both waits are over, so the dialog gets
    // addresses and config together or not at all.
    CallRelayConfig config;
    try {
        config = co_await CallRelayStore().loadOrCreate();
    } catch (const std::exception&) {
        // Only the system's random source can fail here; the dialog stays
        // on its ring and the log says why.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("call-relay-settings"));
        co_return;
    }
    QStringList addresses = co_await lanIpAddresses();
    if (self)
        self->showLoaded(std::move(config), std::move(addresses));
}

void CallRelaySettingsDialog::showLoaded(CallRelayConfig config, QStringList addresses)
{
    // config_ must be set before retranslate, which fills the rows from values().
    config_ = std::move(config);
    addresses_ = std::move(addresses);
    body_->setCurrentIndex(1);
    retranslate();
}

QStringList CallRelaySettingsDialog::values() const
{
    if (!config_)
        return {};
    // All addresses share the first row: two of them become one string with a spaced dot between.
    // With none, the row holds the translated notice instead, so the list still has three entries
    // and port and PIN keep their places.
    const QString addresses = addresses_.isEmpty() ? l10nOf(this).t(QStringLiteral("No Wi-Fi connection"))
                                                   : addresses_.join(QStringLiteral("  ·  "));
    return {addresses, QString::number(config_->port), config_->pin};
}

void CallRelaySettingsDialog::copy(int row)
{
    const QStringList shown = values();
    // Before loading the list is empty, so no row passes the test and the clipboard is left alone.
    if (row >= 0 && row < shown.size())
        QGuiApplication::clipboard()->setText(shown[row]);
}

void CallRelaySettingsDialog::sendTestCall()
{
    // Ignored until the settings are loaded and while an earlier test is still running, so at most
    // one test call is under way for a dialog. The coroutine gets its own copy of the config.
    if (config_ && !testing_)
        runDetached(test(this, *config_), QStringLiteral("call-relay-settings:test"));
}

QCoro::Task<> CallRelaySettingsDialog::test(QPointer<CallRelaySettingsDialog> self, CallRelayConfig config)
{
    // A QCoro task starts running when it is called, so self is still alive here and the flag is
    // up before sendTestCall returns. A second click then finds it set.
    self->testing_ = true;
    // The manager belongs to the coroutine and not to the dialog, so closing the dialog does not
    // cut the request short.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/incoming-call").arg(config.port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const Json body{{"phone", "0791234567"}, {"source", "sim"}, {"pin", toUtf8(config.pin)}};
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network.post(request, QByteArray::fromStdString(body.dump())), [](QNetworkReply* r) { r->deleteLater(); });
    // The timer callback holds a guarded pointer, so it does nothing if the reply is already gone.
    // An abort finishes the reply with an error, which ends the wait below and counts as not
    // having rung.
    QPointer<QNetworkReply> watched(reply.get());
    Timer limit;
    limit.start(kTestCallLimit, [watched] {
        if (watched)
            watched->abort();
    });
    co_await reply.get();
    limit.stop();
    // Without an HTTP answer, as when nothing listens on the port, the attribute is empty and
    // toInt gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Both tests are needed: an answer of 204 is no network error, yet it is not the 200 that
    // counts as rung.
    const bool rang = reply->error() == QNetworkReply::NoError && status == 200;
    if (!self)
        co_return;
    // Reset for every outcome, so the button works again after a failed call. The dialog may have
    // been closed during the wait, hence the isFinished check before dismissing.
    self->testing_ = false;
    // Only a call the relay took has rung; anything else leaves the
    // settings in view to check against the phone.
    if (rang && !self->isFinished())
        self->dismiss();
}

// Also fills in the values: it runs at construction, after loading and on a language change, the
// last because the notice for no connection is translated too.
void CallRelaySettingsDialog::retranslate()
{
    const auto l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Call relay")));
    intro_->setText(l10n.t(QStringLiteral("On the phone companion app, enter this desktop so calls ring here:")));
    const QStringList shown = values();
    for (int row = 0; row < 3; ++row) {
        rowLabels_[row]->setText(l10n.t(QLatin1String(kRowLabels[row])));
        // value(row) gives an empty string past the end, where shown[row] would be out of range
        // before loading.
        rowValues_[row]->setText(shown.value(row));
        copyButtons_[row]->setToolTip(l10n.t(QStringLiteral("Copy")));
    }
    hint_->setText(l10n.t(QStringLiteral("The phone and this Mac must be on the same Wi-Fi network.")));
    test_->setText(l10n.t(QStringLiteral("Send a test call")));
    close_->setText(l10n.t(QStringLiteral("Close")));
}

void CallRelaySettingsDialog::changeEvent(QEvent* event)
{
    Overlay<bool>::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

}  // namespace tillora
