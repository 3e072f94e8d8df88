#pragma once

#include <QString>

#include "ui/overlay/overlay_panel.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tillora {

class AppLocalizations;

// A page laid over the window with a bar holding a back button and its
// translated title; the back button (or Escape) asks to go back, which ends
// it without a result unless a subclass holds the request (unsaved edits).
class PageOverlay : public Overlay<bool> {
    Q_OBJECT
public:
    PageOverlay(QString title, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QToolButton* backButton() const { return back_; }

    // What the back button and Escape do.
    virtual void requestBack();

    // Puts `action` at the end of the bar, after the title.
    void addBarAction(QWidget* action);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The bar's title in the page's language: by default the title given,
    // translated.
    virtual QString titleText(const AppLocalizations& l10n) const;
    // Reads the title (and the back arrow's direction) again.
    void retranslate();

private:
    QString title_;
    QWidget* content_;
    QToolButton* back_;
    QLabel* titleLabel_;
    QHBoxLayout* barLayout_ = nullptr;
};

}  // namespace tillora
