#pragma once

#include <QString>

#include "ui/overlay/overlay_panel.h"

class QLabel;
class QToolButton;

namespace tillora {

// A page laid over the window with a bar holding a back button and its
// translated title; the back button (or Escape) ends it without a result.
class PageOverlay : public Overlay<bool> {
    Q_OBJECT
public:
    PageOverlay(QString title, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslate();

    QString title_;
    QWidget* content_;
    QToolButton* back_;
    QLabel* titleLabel_;
};

}  // namespace tillora
