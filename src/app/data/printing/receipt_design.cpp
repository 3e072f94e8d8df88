/*
 * Converts a receipt design to and from JSON, merges partial changes into it and derives values
 * from its text fields. fromJson reads key by key through small helpers that treat a missing key
 * and a null alike as unset, while a flag, scale or font of the wrong kind throws and abandons the
 * whole design. toJson writes the keys that fromJson reads, so a key added to one belongs in the
 * other. copyWith changes a copy and leaves the original as it was.
 */
#include "data/printing/receipt_design.h"

namespace tillora {

namespace {

// The order of the two tests matters: at() throws on a missing key.
bool absent(const Json& map, const char* key)
{
    return !map.contains(key) || map.at(key).is_null();
}

bool truthOr(const Json& map, const char* key, bool fallback)
{
    if (absent(map, key))
        return fallback;
    if (!map.at(key).is_boolean())
        throw ReceiptDesignFormatError(std::string("receipt design ") + key + " must be true or false");
    return map.at(key).get<bool>();
}

// Makes no kind check of its own: any value but null goes to jsonText, so a number under
// "language" is not refused here.
QString textOr(const Json& map, const char* key, const QString& fallback)
{
    return absent(map, key) ? fallback : jsonText(map.at(key));
}

// Whole numbers are accepted too, so a stored 2 reads as 2.0. No range is applied.
double scaleOr(const Json& map, const char* key)
{
    if (absent(map, key))
        return 1.0;
    if (!map.at(key).is_number())
        throw ReceiptDesignFormatError(std::string("receipt design ") + key + " must be a number");
    return map.at(key).get<double>();
}

// Keeps "no identifier" apart from "an identifier that names no font"; the kitchen font treats the
// two differently.
std::optional<QString> fontId(const Json& map, const char* key)
{
    if (absent(map, key))
        return std::nullopt;
    if (!map.at(key).is_string())
        throw ReceiptDesignFormatError(std::string("receipt design ") + key + " must be text");
    return fromUtf8(map.at(key).get<std::string>());
}

// A set change replaces the field even with false or an empty text, so a note can be cleared this
// way.
template <class T>
void take(T& field, const std::optional<T>& change)
{
    if (change)
        field = *change;
}

}  // namespace

ReceiptDesign ReceiptDesign::fromJson(const Json& map)
{
    if (!map.is_object())
        throw ReceiptDesignFormatError("a receipt design must be an object");
    const ReceiptDesign defaults;
    ReceiptDesign design;
    design.taxInvoice = truthOr(map, "tax_invoice", defaults.taxInvoice);
    design.language = textOr(map, "language", defaults.language);
    design.font = receiptFontById(fontId(map, "font"));
    design.bold = truthOr(map, "bold", defaults.bold);
    design.italic = truthOr(map, "italic", defaults.italic);
    design.textScale = scaleOr(map, "text_scale");
    design.logoSize = textOr(map, "logo_size", defaults.logoSize);
    design.showLogo = truthOr(map, "show_logo", defaults.showLogo);
    design.showQr = truthOr(map, "show_qr", defaults.showQr);
    design.headerNote = textOr(map, "header_note", defaults.headerNote);
    design.footerNote = textOr(map, "footer_note", defaults.footerNote);
    // A stored identifier that names no font still means "a kitchen font": plex.
    if (auto kitchen = fontId(map, "kitchen_font"))
        design.kitchenFont = receiptFontById(kitchen);
    design.kitchenBold = truthOr(map, "kitchen_bold", defaults.kitchenBold);
    design.kitchenTextScale = scaleOr(map, "kitchen_text_scale");
    return design;
}

Json ReceiptDesign::toJson() const
{
    Json map = Json::object();
    map["tax_invoice"] = taxInvoice;
    map["language"] = language.toStdString();
    map["font"] = receiptFontId(font).toStdString();
    map["bold"] = bold;
    map["italic"] = italic;
    map["text_scale"] = textScale;
    map["logo_size"] = logoSize.toStdString();
    map["show_logo"] = showLogo;
    map["show_qr"] = showQr;
    map["header_note"] = headerNote.toStdString();
    map["footer_note"] = footerNote.toStdString();
    // Null records that the kitchen follows the receipt's font; fromJson then leaves kitchenFont
    // unset.
    map["kitchen_font"] = kitchenFont ? Json(receiptFontId(*kitchenFont).toStdString()) : Json(nullptr);
    map["kitchen_bold"] = kitchenBold;
    map["kitchen_text_scale"] = kitchenTextScale;
    return map;
}

ReceiptDesign ReceiptDesign::copyWith(const ReceiptDesignChange& change) const
{
    ReceiptDesign design = *this;
    take(design.taxInvoice, change.taxInvoice);
    take(design.language, change.language);
    take(design.font, change.font);
    take(design.bold, change.bold);
    take(design.italic, change.italic);
    take(design.textScale, change.textScale);
    take(design.logoSize, change.logoSize);
    take(design.showLogo, change.showLogo);
    take(design.showQr, change.showQr);
    take(design.headerNote, change.headerNote);
    take(design.footerNote, change.footerNote);
    // An unset change.kitchenFont already means "keep", so going back to the receipt's font needs
    // a flag of its own.
    if (change.clearKitchenFont)
        design.kitchenFont.reset();
    else if (change.kitchenFont)
        design.kitchenFont = change.kitchenFont;
    take(design.kitchenBold, change.kitchenBold);
    take(design.kitchenTextScale, change.kitchenTextScale);
    return design;
}

double ReceiptDesign::logoHeight() const
{
    // The match is exact and case-sensitive: "Large" gives 56, just as "medium" does.
    if (logoSize == QLatin1String("small"))
        return 40;
    if (logoSize == QLatin1String("large"))
        return 76;
    return 56;
}

QString ReceiptDesign::resolveLang(const QString& appLanguage) const
{
    return language == QLatin1String("auto") ? appLanguage : language;
}

}  // namespace tillora
