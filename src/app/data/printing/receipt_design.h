#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

#include "data/printing/receipt_font.h"
#include "json/json.h"

namespace tillora {

// A subset of a design's fields to replace (copyWith); unset fields stay.
struct ReceiptDesignChange;

// The look of the till's printed documents, kept per device.
struct ReceiptDesign {
    bool taxInvoice = false;
    QString language = QStringLiteral("auto");  // "auto", "ar" or "en", used as stored
    ReceiptFont font = ReceiptFont::plex;
    bool bold = true;
    bool italic = false;  // never for Arabic
    double textScale = 1.0;
    QString logoSize = QStringLiteral("medium");  // "small", "medium", "large"
    bool showLogo = true;
    bool showQr = true;
    QString headerNote;
    QString footerNote;  // empty: the default thanks line
    std::optional<ReceiptFont> kitchenFont;  // none: the receipt's font
    bool kitchenBold = true;
    double kitchenTextScale = 1.0;

    // Throws ReceiptDesignFormatError when a typed key holds a value of the
    // wrong kind: one such key rejects the whole record.
    static ReceiptDesign fromJson(const Json& map);
    // The fourteen keys in field order.
    Json toJson() const;

    ReceiptDesign copyWith(const ReceiptDesignChange& change) const;

    // 40, 56 or 76 pt; 56 for any other size.
    double logoHeight() const;
    // The document language: the application's language code for "auto".
    QString resolveLang(const QString& appLanguage) const;

    friend bool operator==(const ReceiptDesign&, const ReceiptDesign&) = default;
};

struct ReceiptDesignChange {
    std::optional<bool> taxInvoice;
    std::optional<QString> language;
    std::optional<ReceiptFont> font;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<double> textScale;
    std::optional<QString> logoSize;
    std::optional<bool> showLogo;
    std::optional<bool> showQr;
    std::optional<QString> headerNote;
    std::optional<QString> footerNote;
    std::optional<ReceiptFont> kitchenFont;
    bool clearKitchenFont = false;  // wins over kitchenFont
    std::optional<bool> kitchenBold;
    std::optional<double> kitchenTextScale;
};

class ReceiptDesignFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tillora
