/*
 * Checks where a printed logo comes from and what it looks like in one colour. decodeReceiptLogo
 * takes an uploaded image out of the settings, while appLogoFallback supplies the shipped SVG with
 * its colours already made black; recolourLogoForPrint is also tested directly on a small SVG. The
 * drawing tests render at four times the logo's size and read single pixels back. The last test
 * covers the web root derived from a tenant's API address.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "assets/asset_path.h"
#include "data/tenant_slug.h"
#include "data/tenant_store.h"
#include "support/screenshot.h"
#include "ui/receipt/receipt_logo.h"
#include "ui/receipt/site_root.h"

using namespace tillora;

namespace {

// Encodes a tiny red image in the named format and returns bare Base64, without a data URL prefix.
QString base64Image(const char* format)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toBase64());
}

Json settingsWith(const Json& logo)
{
    return Json{{"currency_precision", 2}, {"logo_data_base64", logo}};
}

TEST(ReceiptLogoTest, OnlyPngJpegAndGifBytesMakeALogo)
{
    const QString png = base64Image("PNG");
    // The data URL has an earlier comma in "x=a,b", so cutting at the first one would leave text
    // that is not Base64. The GIF needs its explicit length, because its zero bytes would
    // otherwise end the array early. The BMP is a sound image and is still refused, which shows
    // that the format decides. "iVBO" begins like a PNG, but the characters after it are not
    // Base64.
    const struct {
        const char* what;
        Json settings;
        bool logo;
    } cases[] = {
        {"PNG", settingsWith(png.toStdString()), true},
        {"JPEG", settingsWith(base64Image("JPEG").toStdString()), true},
        {"GIF header", settingsWith(QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01"
                                               "\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                                               42)
                                        .toBase64()
                                        .toStdString()),
         true},
        {"data URL: only after the last comma", settingsWith(("data:image/png;x=a,b;base64," + png).toStdString()), true},
        {"BMP", settingsWith(base64Image("BMP").toStdString()), false},
        {"bad Base64", settingsWith("iVBO$$$"), false},
        {"fewer than 4 bytes", settingsWith(QByteArray("\x89P\x4e").toBase64().toStdString()), false},
        {"empty", settingsWith(""), false},
        {"no key", Json{{"currency_precision", 2}}, false},
        {"no settings", Json(nullptr), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeReceiptLogo(c.settings).has_value(), c.logo) << c.what;
}

TEST(ReceiptLogoTest, RecolouringMakesEveryFillBlackAndDropsTheFirstDefs)
{
    const QByteArray svg = R"svg(<svg><defs>
<style>.st0{fill:#F00}</style>
</defs><rect fill="#3D4EF5"/><path class="st12" fill="none"/><circle fill="#fff"/><defs><g/></defs>
<rect fill="url(#g)"/></svg>)svg";
    // The class becomes a black fill because the style it named goes away with the first defs. The
    // second defs stays, and so does the fill that refers to a URL.
    EXPECT_EQ(recolourLogoForPrint(svg),
              QByteArray(R"(<svg><rect fill="#000000"/><path fill="#000000" fill="none"/><circle fill="#000000"/>)"
                         R"(<defs><g/></defs>)"
                         "\n"
                         R"svg(<rect fill="url(#g)"/></svg>)svg"));
}

// Renders onto white, so cut-out parts come out white. The check is not a fatal one because gtest
// allows those only in functions returning void.
QImage drawn(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QImage image(QSize(168, 48) * 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The shipped logo printed by a one-colour printer: the square goes black,
// and the mark cut out of it still shows white.
TEST(ReceiptLogoTest, TheRecolouredLogoPrintsAllBlackWithItsMarkShowing)
{
    const auto logo = appLogoFallback();
    ASSERT_TRUE(logo);
    EXPECT_EQ(appLogoFallback(), logo) << "read once";
    const QImage image = drawn(*logo);
    // Takes positions in the logo's own 168 by 48 units: 18 and 14.75 become pixel 72, 59.
    const auto at = [&](double x, double y) { return image.pixelColor(static_cast<int>(x * 4), static_cast<int>(y * 4)); };
    // Every plain fill has been turned black, so the mark can show only if it is a hole in the
    // square; a mark painted white on top would disappear.
    for (const auto& [x, y] : {std::pair{4.0, 24.0}, {24.0, 44.0}, {44.0, 8.0}})
        EXPECT_EQ(at(x, y), QColor(Qt::black)) << "square at " << x << "," << y;
    // The bar and the stem of the T, the ring around the dot.
    for (const auto& [x, y] : {std::pair{18.0, 14.75}, {24.0, 26.0}, {29.0, 33.0}})
        EXPECT_EQ(at(x, y), QColor(Qt::white)) << "mark at " << x << "," << y;
    EXPECT_EQ(at(34.5, 33), QColor(Qt::black)) << "the dot";
    // No colour is left anywhere.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QColor pixel = image.pixelColor(x, y);
            // Equal red, green and blue allow the grey of smoothed edges but no tint. Every third
            // pixel in both directions is sampled.
            ASSERT_TRUE(pixel.red() == pixel.green() && pixel.green() == pixel.blue()) << x << "," << y;
        }
    }
    test::saveImage(image, QStringLiteral("receipt_logo_printed"));
}

TEST(ReceiptLogoTest, TheScreenLogoKeepsItsColours)
{
    QFile file(assetPath(QStringLiteral("logo.svg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    // Recolouring is tested on plain fills and leaves URL fills alone, so a stroke or gradient
    // could carry colour through to the printed logo.
    EXPECT_FALSE(svg.contains("stroke")) << "fills only";
    EXPECT_FALSE(svg.contains("Gradient"));
    const QImage image = drawn(svg);
    EXPECT_EQ(image.pixelColor(4 * 4, 24 * 4), QColor(0x3D, 0x4E, 0xF5));
    EXPECT_EQ(image.pixelColor(24 * 4, 26 * 4), QColor(Qt::white)) << "the mark shows what lies behind";
    EXPECT_EQ(image.pixelColor(static_cast<int>(34.5 * 4), 33 * 4), QColor(0xF5, 0xA8, 0x00));
}

TEST(SiteRootTest, TheWebRootIsTheApiUrlUpToApi)
{
    EXPECT_EQ(siteRootFor(std::nullopt), QString());
    EXPECT_EQ(siteRootFor(QString()), QString());
    const QString url = tenantUrlFor(QStringLiteral("demo"));
    const QString expected = url.left(url.indexOf(QLatin1String("/api/")));
    // An empty expected value would let the next comparison pass for a slug that gave no root.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(siteRootFor(QStringLiteral("demo")), expected);
    EXPECT_FALSE(expected.contains(QLatin1String("/api")));

    // The container's root follows the slug it provides; without one, the result is empty, as for
    // a null slug.
    state::Container container({initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo"))});
    EXPECT_EQ(siteRoot(container), expected);
    state::Container none;
    EXPECT_EQ(siteRoot(none), QString());
}

}  // namespace
