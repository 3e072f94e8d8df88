#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/settings/settings_field_editors.h"
#include "ui/settings/settings_groups.h"
#include "ui/settings/settings_rules.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tillora {

class SettingsDimmed;
class SettingsHeader;
class SettingsSaveBar;
class SettingsTabBar;

// Where a manager edits the restaurant's server-synced settings, tab by
// tab: each tab loads with its option lists, shows in titled cards of
// editors and is written back whole. A save makes the rest of the till take
// the new values: the app settings and the register's menu load again and
// the register reads its cart again.
//
// A reply changes only the tab and the load it was asked for: a load that
// an other tab or a newer load overtook, and an upload that ends after the
// tab changed, are dropped; a save reply after a tab change still refreshes
// the till but leaves the new tab alone. The saved mark is the encoding of
// what a save sent, so edits typed while it runs stay unsaved.
class SettingsScreen : public QWidget, private SettingsEditorHost {
    Q_OBJECT
public:
    explicit SettingsScreen(state::Container& container, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // Makes `tabId` current and loads it; the tab shown already does nothing.
    void select(const QString& tabId);
    // Loads the current tab ("Retry", after a confirmed discard).
    void load();
    // Writes the current tab whole, unless a save runs.
    void save();
    // Asks, then loads the current tab again; only while dirty and not saving.
    void confirmDiscard();

    const QString& tab() const { return tab_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    bool isUploading() const override { return uploading_; }
    const std::optional<QString>& error() const { return error_; }
    const Json& settings() const { return settings_; }
    const Json& meta() const { return meta_; }
    int loadCounter() const override { return loadCounter_; }
    // The settings differ from the ones last loaded or saved (by encoding).
    bool isDirty() const;
    // Replies dropped because another tab or a newer load took over.
    int staleReplies() const { return staleReplies_; }

    SettingsTabBar* tabBar() const { return tabBar_; }
    SettingsSaveBar* saveBar() const { return saveBar_; }
    // The cards shown now (SettingsCard), in order.
    std::vector<QWidget*> cards() const;

    // The JSON text of `value`, or nothing when it cannot be encoded.
    static std::optional<std::string> encode(const Json& value);

signals:
    // After every redraw.
    void redrawn();

protected:
    void changeEvent(QEvent* event) override;

private:
    // SettingsEditorHost
    QString currentTab() const override { return tab_; }
    const Json& settingsValues() const override { return settings_; }
    const Json& metaLists() const override { return meta_; }
    void writeSetting(const QString& key, Json value) override;
    void pickImage(const QString& key) override;
    void chooseMany(const QString& key, const QString& title, std::vector<SettingOption> options,
        QStringList selected) override;

    static QCoro::Task<> runLoad(QPointer<SettingsScreen> self);
    static QCoro::Task<> runSave(QPointer<SettingsScreen> self);
    static QCoro::Task<> runDiscard(QPointer<SettingsScreen> self);
    static QCoro::Task<> runPick(QPointer<SettingsScreen> self, QString key);
    static QCoro::Task<> runChooseMany(QPointer<SettingsScreen> self, QString key, QString title,
        std::vector<SettingOption> options, QStringList selected);

    // Whether a reply asked for at `generation` still belongs to what is shown.
    bool stillAt(quint64 generation) const { return generation == generation_; }
    void notify(const QString& text, bool success);
    // keepKinds: the editors of this load again, for a new language.
    void buildCards(bool keepKinds);
    void redraw();
    void retranslate();

    state::Container& container_;
    QString tab_ = QStringLiteral("general");
    bool loading_ = true;
    bool saving_ = false;
    bool uploading_ = false;
    std::optional<QString> error_;
    Json settings_ = Json::object();
    Json meta_ = Json::object();
    std::optional<std::string> snapshot_;
    int loadCounter_ = 0;
    int staleReplies_ = 0;
    // Raised by every tab change and every load: what a reply must match.
    quint64 generation_ = 0;
    // How each key is edited, fixed when its tab loaded.
    std::map<QString, SettingEditorKind> kinds_;

    SettingsHeader* header_;
    SettingsTabBar* tabBar_;
    QStackedWidget* body_;
    QWidget* loadingPane_;
    QWidget* errorPane_;
    QLabel* errorText_;
    QPushButton* retry_;
    QVBoxLayout* cardsList_;
    QWidget* cardsColumn_ = nullptr;
    SettingsSaveBar* saveBar_;
    std::vector<QWidget*> cards_;
    std::vector<std::pair<SettingsDimmed*, size_t>> dimmers_;  // dimmer, card plan index
    std::vector<std::function<void()>> refreshers_;
    std::vector<SettingsCardPlan> plans_;
};

}  // namespace tillora
