#include "data/shortcuts/logical_key.h"

#include <array>
#include <utility>

namespace tillora {

namespace {

constexpr std::array<std::pair<const char16_t*, Qt::Key>, 11> kNamedKeys{{
    {u"ESCAPE", Qt::Key_Escape},
    {u"ESC", Qt::Key_Escape},
    // The main keyboard's Enter; the keypad's is a key of its own.
    {u"ENTER", Qt::Key_Return},
    {u"RETURN", Qt::Key_Return},
    {u"SPACE", Qt::Key_Space},
    {u"TAB", Qt::Key_Tab},
    {u"DELETE", Qt::Key_Delete},
    {u"BACKSPACE", Qt::Key_Backspace},
    {u"INSERT", Qt::Key_Insert},
    {u"HOME", Qt::Key_Home},
    {u"END", Qt::Key_End},
}};

}  // namespace

std::optional<Qt::Key> logicalKey(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Every name the table knows is ASCII; upper-casing anything else could
    // turn a letter of another alphabet into one of them (the dotless ı into I).
    for (const QChar c : trimmed) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const QString upper = trimmed.toUpper();
    if (upper.isEmpty())
        return std::nullopt;
    if (upper.size() == 1) {
        const char16_t c = upper.front().unicode();
        // Qt's codes of letter and digit keys are the upper-case ASCII codes.
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return Qt::Key(c);
        return std::nullopt;
    }
    if (upper.front() == u'F') {
        bool number = false;
        const int n = QStringView(upper).mid(1).toInt(&number);
        // "F01" or "F+1" name no key: only the plain digits.
        if (number && n >= 1 && n <= 12 && upper == QStringLiteral("F%1").arg(n))
            return Qt::Key(Qt::Key_F1 + n - 1);
        return std::nullopt;
    }
    for (const auto& [known, key] : kNamedKeys) {
        if (upper == QStringView(known))
            return key;
    }
    return std::nullopt;
}

}  // namespace tillora
