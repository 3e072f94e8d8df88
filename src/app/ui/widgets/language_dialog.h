#pragma once

#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QPointer>

#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace tillora {

// One interface language the user can choose.
struct LanguageOption {
    QString badge;    // the short mark on its card
    QString code;     // "en", "ar"
    QString nameKey;  // the English name, translated for display
    QString native;   // the name in the language itself, never translated
};

// English then Arabic.
const std::vector<LanguageOption>& languageOptions();

// The interface language as the option table knows it (deprecated codes in
// their current form).
QString interfaceLanguageCode(state::Container& container);

// One option of the dialog: badge, native name with the translated name under
// it when that differs, and a "Selected" pill or an empty ring at the end.
class LanguageCard : public QAbstractButton {
    Q_OBJECT
public:
    LanguageCard(const LanguageOption& option, bool selected, QWidget* parent = nullptr);

    const LanguageOption& option() const { return option_; }
    bool isSelected() const { return isChecked(); }
    // The translated name shown under the native one, empty when it is the same.
    QString secondLine() const;
    bool isHovered() const { return hovered_; }
    bool isPressedDown() const { return isDown(); }

    QColor borderColor() const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void nextCheckState() override {}

private:
    void refreshLook();
    void updateAccessibleName();

    LanguageOption option_;
    bool hovered_ = false;
    QColor shownBorder_;
    QColor shownBackground_;
    double scale_ = 1.0;
    QVariantAnimation* frameAnimation_;
    QVariantAnimation* pressAnimation_;
};

// The language dialog: one card per language and Cancel. Choosing a language
// other than the current one hands it to the language store; the dialog then
// closes with the code. Close and Cancel end it without a result.
class LanguageDialog : public Overlay<QString> {
    Q_OBJECT
public:
    explicit LanguageDialog(state::Container& container, QWidget* parent = nullptr);

    void choose(const QString& code);
    std::vector<LanguageCard*> cards() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void retranslate();

    state::Container& container_;
    state::Subscription localeSubscription_;
    QLabel* title_ = nullptr;
    QAbstractButton* closeButton_ = nullptr;
    QAbstractButton* cancelButton_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    std::vector<QPointer<LanguageCard>> cards_;
};

// Opens the language dialog on the overlay host that holds `context` (the
// root host when none does); a click outside does not close it. Gives the
// chosen code, or nothing when it was closed.
QCoro::Task<std::optional<QString>> showLanguageDialog(state::Container& container, QWidget* context);

}  // namespace tillora
