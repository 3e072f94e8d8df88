#pragma once

#include <exception>

#include <QScrollArea>

class QLabel;
class QPushButton;

namespace tillora {

class AppLocalizations;

// The error pane of a page that works only online: a cloud-off icon, one
// centred message and "Retry". A lost link reads as the page's own
// sentence (`offlineSentence`, an English source text: "Expenses are
// online-only — connect to view them."); any other failure as its text
// form. Its parts are "<name>_error" (the message) and "<name>_retry".
class ErrorView : public QScrollArea {
    Q_OBJECT
public:
    ErrorView(QString offlineSentence, const QString& name, QWidget* parent = nullptr);

    void setError(std::exception_ptr error);
    QString message() const;
    QPushButton* retryButton() const { return retry_; }
    // The icon of a failure other than a lost link (a cloud-off icon unless set).
    void setFailureGlyph(char16_t glyph);

    // What the pane says for `error`.
    static QString messageFor(std::exception_ptr error, const QString& offlineSentence, const AppLocalizations& l10n);

signals:
    void retry();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString offlineSentence_;
    std::exception_ptr error_;
    char16_t failureGlyph_;
    QLabel* icon_;
    QLabel* message_;
    QPushButton* retry_;
};

}  // namespace tillora
