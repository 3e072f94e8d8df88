#pragma once

#include <vector>

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "data/printing/printer_merge.h"
#include "data/printing/receipt_printer.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class AppLocalizations;
class ProgressRing;

// The line under a printer's name: role · connection, then " · Off" when it
// is switched off and " · From back office" when it was imported.
QString printerSummary(const ReceiptPrinter& printer, const AppLocalizations& l10n);

// The lines of the import report, in the order shown.
QStringList importReportLines(const PrinterImportReport& report, const AppLocalizations& l10n);

// "<added> added · <updated> updated": the notice of an import without caveats.
QString importCountText(const PrinterImportReport& report, const AppLocalizations& l10n);

// One printer of the list: its badge, name and summary, edit and delete. A
// tap on the card edits.
class PrinterCard : public QFrame {
    Q_OBJECT
public:
    PrinterCard(const ReceiptPrinter& printer, const AppLocalizations& l10n, QWidget* parent = nullptr);

    const QString& printerId() const { return printerId_; }
    QString nameText() const;
    QString summaryText() const;
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }
    // The badge's opacity: 1 for an active printer, 0.4 for one switched off.
    double badgeOpacity() const { return badgeOpacity_; }

signals:
    void editRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString printerId_;
    QLabel* name_;
    QLabel* summary_;
    QToolButton* edit_;
    QToolButton* delete_;
    double badgeOpacity_;
};

// The report of an import with caveats: one line per entry and Close.
class ImportReportDialog : public Overlay<bool> {
    Q_OBJECT
public:
    ImportReportDialog(const PrinterImportReport& report, const AppLocalizations& l10n, QWidget* parent = nullptr);

    QStringList lines() const;

private:
    std::vector<QLabel*> lines_;
};

// "Printers": the device's printer list with add, edit and delete, the
// import from the back office and the sync back to it. It keeps no state of
// its own: the printer list and the import state are its whole picture, and
// it follows both as they change.
class PrinterSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrinterSettingsScreen(state::Container& container, QWidget* parent = nullptr);

    std::vector<PrinterCard*> cards() const;
    bool isEmptyShown() const;
    // The header's import button, and the empty page's while it shows.
    std::vector<QPushButton*> importButtons() const;
    QPushButton* syncButton() const { return sync_; }
    QPushButton* addButton() const { return add_; }

    // The actions, each awaited by tests; none returns a result.
    QCoro::Task<> edit(std::optional<ReceiptPrinter> printer);
    QCoro::Task<> deletePrinter(ReceiptPrinter printer);
    QCoro::Task<> importFromBackOffice();
    QCoro::Task<> syncToBackend();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QCoro::Task<> runEdit(QPointer<PrinterSettingsScreen> self, std::optional<ReceiptPrinter> printer);
    static QCoro::Task<> runDelete(QPointer<PrinterSettingsScreen> self, ReceiptPrinter printer);
    static QCoro::Task<> runImport(QPointer<PrinterSettingsScreen> self);
    static QCoro::Task<> runSync(QPointer<PrinterSettingsScreen> self);
    static QCoro::Task<> showReport(QPointer<PrinterSettingsScreen> self, PrinterImportReport report);
    // The branch the sync is for: the selected one, else one of the
    // restaurant's; nothing when none is known, or when the choice was
    // dismissed or the screen closed (`dismissed` then set: no notice).
    static QCoro::Task<std::optional<qint64>> syncBranch(QPointer<PrinterSettingsScreen> self, bool* dismissed);
    void redraw();
    // Disabled with a spinner while an import runs.
    void refreshImportButtons();
    void retranslateHeader();
    // The actions beside the title, or on their own line below it.
    void placeHeaderActions();
    // An action of the header (or of the empty page): icon, spinner, label.
    QPushButton* makeActionButton(const QString& name, char16_t glyph, bool filled);
    static void setActionText(QPushButton* button, const QString& text);
    void notify(const QString& text, bool success);

    state::Container& container_;
    state::Subscription printersSubscription_;
    state::Subscription importSubscription_;
    QGridLayout* header_ = nullptr;
    QWidget* titleBlock_ = nullptr;
    QWidget* actions_ = nullptr;
    QLabel* title_;
    QPushButton* import_ = nullptr;
    QPushButton* sync_ = nullptr;
    QPushButton* add_ = nullptr;
    QScrollArea* scroll_;
    std::vector<QPushButton*> importButtons_;
};

}  // namespace tillora
