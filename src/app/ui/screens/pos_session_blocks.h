#pragma once

#include <optional>
#include <vector>

#include <QFrame>
#include <QString>

#include "data/l10n/app_localizations.h"

class QLabel;

namespace tillora {

// The small pieces the cash-session screens share.

// One row: the label (an English source text, translated when shown) and
// its value as it is shown; nothing when the value is missing.
struct SessionRow {
    QString label;
    std::optional<QString> value;
};

// A label at the start in grey taking the free width, the value at the end
// in bold ink; both at the top when the value wraps.
class SessionInfoRow : public QWidget {
    Q_OBJECT
public:
    SessionInfoRow(const QString& label, const QString& value, QWidget* parent = nullptr);
    QString label() const;
    QString value() const;

private:
    QLabel* label_;
    QLabel* value_;
};

// The rows whose trimmed value is not empty, in one warm-grey rounded box
// under an optional small title; nothing at all when no row remains.
class SessionSectionRows : public QWidget {
    Q_OBJECT
public:
    SessionSectionRows(const AppLocalizations& l10n, std::optional<QString> title, const std::vector<SessionRow>& rows,
                       QWidget* parent = nullptr);
    // The rows kept, as shown (labels translated).
    std::vector<SessionRow> shownRows() const;
    bool isEmpty() const { return shown_.empty(); }

private:
    std::vector<SessionRow> shown_;
};

// The kept rows of `rows` (trimmed value not empty), values trimmed.
std::vector<SessionRow> keptSessionRows(const std::vector<SessionRow>& rows);

// A text in a warm-grey rounded box: the sheet's informative states.
class SessionNote : public QFrame {
    Q_OBJECT
public:
    explicit SessionNote(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* text_;
};

// An error icon and the text in red on light red, under the session forms;
// hidden while it has no text.
class SessionErrorLine : public QFrame {
    Q_OBJECT
public:
    explicit SessionErrorLine(QWidget* parent = nullptr);
    void setText(const std::optional<QString>& text);
    QString text() const;

private:
    QLabel* text_;
};

// The green notice of a session opened or closed, in the window's one
// notice area.
void showSessionSuccess(const QWidget* context, const QString& text);

}  // namespace tillora
