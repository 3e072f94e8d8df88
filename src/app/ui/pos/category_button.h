#pragma once

#include "json/json.h"
#include "ui/widgets/tap_target.h"

namespace tillora {

class AppLocalizations;
class CachedPhoto;
class ClampedText;

// A folder of the register's menu: its logo (or a folder icon) and its name
// on at most two lines. A tap emits `tapped`.
class CategoryButton : public TapTarget {
    Q_OBJECT
public:
    CategoryButton(Json category, const AppLocalizations& l10n, QWidget* parent = nullptr);

    const Json& category() const { return category_; }
    QString nameText() const;
    // The logo's photo; null when the category has no logo (the icon shows).
    CachedPhoto* logo() const { return logo_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json category_;
    CachedPhoto* logo_ = nullptr;
    ClampedText* name_;
};

}  // namespace tillora
