#pragma once

#include <QLocale>
#include <QString>

namespace tillora {

// The texts of one interface language. Immutable; a new one is made whenever
// the language changes. Every user-visible text goes through `t` when shown.
class AppLocalizations {
public:
    explicit AppLocalizations(const QLocale& locale);
    // A bare language code; it need not be one the table holds.
    explicit AppLocalizations(const QString& languageCode);

    // The instance that stands in where no language was set.
    static AppLocalizations english();

    // The two interface languages, by their current-form code.
    static bool isSupported(const QLocale& locale);

    // The language code in its current form ("he" for "iw").
    const QString& lang() const { return lang_; }

    // The display text of an English source text or key: the current
    // language's entry, else the English table's, else the text unchanged.
    // Placeholders in braces are left for the caller to fill in.
    QString t(const QString& text) const;

    // The name to show for a record name given as plain text or as JSON
    // text of translations: this language's, else English, else the first.
    QString name(const QString& text) const;

    bool isRtl() const { return lang_ == QLatin1String("ar"); }
    Qt::LayoutDirection direction() const { return isRtl() ? Qt::RightToLeft : Qt::LeftToRight; }

private:
    QString lang_;
};

}  // namespace tillora
