#pragma once

#include <QWidget>

#include "json/json.h"

namespace tillora {

class AppLocalizations;
class CachedPhoto;
class ClampedText;

// A folder of the register's menu: its logo (or a folder icon) and its name
// on at most two lines. A tap emits `tapped`.
class CategoryButton : public QWidget {
    Q_OBJECT
public:
    CategoryButton(Json category, const AppLocalizations& l10n, QWidget* parent = nullptr);

    const Json& category() const { return category_; }
    QString nameText() const;
    // The logo's photo; null when the category has no logo (the icon shows).
    CachedPhoto* logo() const { return logo_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Json category_;
    CachedPhoto* logo_ = nullptr;
    ClampedText* name_;
    bool pressed_ = false;
};

}  // namespace tillora
