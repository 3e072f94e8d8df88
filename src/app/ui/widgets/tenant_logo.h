#pragma once

#include <QByteArray>

#include "json/json.h"
#include "ui/widgets/svg_image.h"

namespace tillora {

// Which logo the sign-in header shows for the restaurant's settings.
struct TenantLogoChoice {
    enum class Kind { builtIn, svg, raster };
    Kind kind = Kind::builtIn;
    QByteArray bytes;  // decoded image bytes for svg and raster
};

// The built-in symbol while the settings are not known (nullptr), for the
// cloud's default logo ("logo" whose path is "/logo.svg" or "logo.svg"), and
// when "logo_data_base64" holds nothing usable; else its decoded bytes, as a
// vector image when its data URI says "data:image/svg".
TenantLogoChoice chooseTenantLogo(const Json* settings);

// The restaurant's logo, 72 high, falling back to the built-in symbol when
// the bytes do not decode.
class TenantLogo : public SvgImage {
    Q_OBJECT
public:
    explicit TenantLogo(QWidget* parent = nullptr);

    void showFor(const Json* settings);
    bool showsBuiltIn() const { return builtIn_; }

private:
    bool builtIn_ = true;
};

}  // namespace tillora
