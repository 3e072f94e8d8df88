/*
 * Checks which logo the tenant settings lead to: the built-in symbol, an SVG or a raster image.
 * The choice is tested first as a plain function over a table of settings, then through the
 * widget, where image data that was chosen may still fail to decode.
 */
#include "ui/widgets/tenant_logo.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace tillora {
namespace {

using Kind = TenantLogoChoice::Kind;

// Encodes a real 4 by 4 image in memory, so the raster cases have bytes that decode without
// needing a file.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(TenantLogoTest, TheSettingsChooseTheLogo)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"4\"/>";
    const std::string svgData = "data:image/svg+xml;base64," + svg.toBase64().toStdString();
    const std::string pngData = "data:image/png;base64," + pngBytes().toBase64().toStdString();
    // The file name in "logo" matters: with the same SVG data, logo.svg gives the built-in symbol
    // and brand.svg gives the SVG.
    const struct {
        const char* name;
        std::optional<Json> settings;
        Kind kind;
    } cases[] = {
        {"not known", std::nullopt, Kind::builtIn},
        {"nothing set", Json::object(), Kind::builtIn},
        {"default logo path wins over data", Json{{"logo", "https://x.test/logo.svg"}, {"logo_data_base64", svgData}},
            Kind::builtIn},
        {"default logo bare", Json{{"logo", "logo.svg"}, {"logo_data_base64", svgData}}, Kind::builtIn},
        {"nothing after the comma", Json{{"logo_data_base64", "data:image/png;base64,"}}, Kind::builtIn},
        {"not Base64", Json{{"logo_data_base64", "data:image/png;base64,@@@"}}, Kind::builtIn},
        {"svg data", Json{{"logo", "https://x.test/brand.svg"}, {"logo_data_base64", svgData}}, Kind::svg},
        {"png data", Json{{"logo_data_base64", pngData}}, Kind::raster},
        {"bare Base64 is raster", Json{{"logo_data_base64", pngBytes().toBase64().toStdString()}}, Kind::raster},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings that are not known are passed as a null pointer, which is distinct from an
        // empty object.
        const TenantLogoChoice choice = chooseTenantLogo(c.settings ? &*c.settings : nullptr);
        EXPECT_EQ(choice.kind, c.kind);
    }
}

TEST(TenantLogoTest, BytesThatDoNotDecodeShowTheSymbol)
{
    TenantLogo logo;
    // Valid Base64 around bytes that are no image: the fault shows up when decoding, and the
    // widget falls back to the symbol.
    const Json broken{{"logo_data_base64", "data:image/png;base64," + QByteArray("not an image").toBase64().toStdString()}};
    logo.showFor(&broken);
    EXPECT_TRUE(logo.showsBuiltIn());
    const Json png{{"logo_data_base64", pngBytes().toBase64().toStdString()}};
    // Uses the same widget again, so the earlier fallback must give way to the new picture.
    logo.showFor(&png);
    EXPECT_FALSE(logo.showsBuiltIn());
    EXPECT_EQ(logo.height(), 72);
}

}  // namespace
}  // namespace tillora
