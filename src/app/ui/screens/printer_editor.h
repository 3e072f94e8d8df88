#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "data/printing/kitchen.h"
#include "data/printing/receipt_printer.h"
#include "printing_service.h"
#include "state/state.h"
#include "ui/widgets/page_overlay.h"
#include "ui/widgets/unsaved_changes_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class KitchenPicker;
class ProgressRing;
class TiloPill;
class ToggleSwitch;

// The page on which one printer of the device's list is made or changed:
// name, role, connection and what it needs, the kitchen a kitchen printer
// serves, on or off, and a test print of the printer as filled in. It writes
// nothing: saving ends the page with the printer, for the printers screen to
// store. Going back with changes asks first.
class PrinterEditor : public PageOverlay {
    Q_OBJECT
public:
    // `printer` absent: a new printer (a fresh id, the defaults).
    PrinterEditor(state::Container& container, std::optional<ReceiptPrinter> printer, QWidget* parent = nullptr);
    ~PrinterEditor() override;

    // The printer the fields make now.
    ReceiptPrinter current() const;
    bool isDirty() const { return dirty_; }
    bool isTesting() const { return testing_; }
    bool isConfirming() const { return leave_.isOpen(); }
    // The printer the page ended with, shared with its opener.
    std::shared_ptr<std::optional<ReceiptPrinter>> outcome() const { return outcome_; }

    // Ends the page with the current printer, changed or not.
    void save();
    // Back: at once when clean; when dirty, the unsaved-changes question.
    void requestBack() override;
    // Prints the test document to the current printer.
    QCoro::Task<> test();
    // The kitchen a kitchen printer serves; names a nameless printer after it.
    void selectKitchen(const Kitchen& kitchen);
    // Reads the OS printers again.
    void loadSystemPrinters();

    // For tests and the screenshots.
    QLineEdit* nameField() const { return name_; }
    QLineEdit* hostField() const { return host_; }
    QLineEdit* portField() const { return port_; }
    TiloPill* roleChip(PrinterRole role) const;
    TiloPill* connectionChip(PrinterConnection connection) const;
    // "80mm" for 576 dots, "58mm" for 384.
    TiloPill* widthChip(qint64 widthDots) const;
    QComboBox* systemPrinterCombo() const { return osCombo_; }
    QLabel* noSystemPrinters() const { return noOsPrinters_; }
    ToggleSwitch* activeSwitch() const { return active_; }
    QPushButton* testButton() const { return test_; }
    QPushButton* saveButton() const { return save_; }
    // Made the first time the kitchen role shows.
    KitchenPicker* kitchenPicker() const { return kitchenPicker_; }
    QWidget* networkSection() const { return network_; }
    QWidget* systemSection() const { return system_; }
    QWidget* kitchenSection() const { return kitchen_; }

protected:
    QString titleText(const AppLocalizations& l10n) const override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> runTest(QPointer<PrinterEditor> self);
    static QCoro::Task<> actOnLeave(QPointer<PrinterEditor> self, UnsavedDecision decision);
    void buildContent(QVBoxLayout* column);
    void finish(ReceiptPrinter printer);
    void recheckDirty();
    // Every chip, section and drop-down anew from the state, then dirty.
    void redraw();
    void retranslateEditor();
    void setTesting(bool testing);

    state::Container& container_;
    std::optional<ReceiptPrinter> printer_;
    std::shared_ptr<std::optional<ReceiptPrinter>> outcome_;

    QString id_;
    PrinterRole role_ = PrinterRole::cashier;
    PrinterConnection connection_ = PrinterConnection::network;
    std::optional<QString> osPrinterId_;
    std::optional<QString> osPrinterName_;
    std::optional<QString> kitchenId_;
    std::vector<qint64> kitchenCats_;
    qint64 widthDots_ = 576;
    std::vector<platform::OsPrinter> osPrinters_;
    bool testing_ = false;
    std::string pristine_;
    bool dirty_ = false;
    LeaveQuestion leave_;

    QLineEdit* name_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    std::map<PrinterRole, TiloPill*> roleChips_;
    std::map<PrinterConnection, TiloPill*> connectionChips_;
    std::map<qint64, TiloPill*> widthChips_;
    QWidget* network_ = nullptr;
    QWidget* system_ = nullptr;
    QWidget* kitchen_ = nullptr;
    QVBoxLayout* kitchenColumn_ = nullptr;
    KitchenPicker* kitchenPicker_ = nullptr;
    QComboBox* osCombo_ = nullptr;
    QToolButton* osRefresh_ = nullptr;
    QLabel* noOsPrinters_ = nullptr;
    ToggleSwitch* active_ = nullptr;
    QPushButton* test_ = nullptr;
    QLabel* testIcon_ = nullptr;
    QLabel* testLabel_ = nullptr;
    ProgressRing* testRing_ = nullptr;
    QPushButton* save_ = nullptr;
    // Captions, re-read on a language change: widget → key.
    std::vector<std::pair<QLabel*, QString>> captions_;
};

// Opens the editor as a page on the overlay host that holds `context`; the
// printer to store when the page was saved, nothing when it was left.
QCoro::Task<std::optional<ReceiptPrinter>> openPrinterEditor(state::Container& container, QWidget* context,
                                                             std::optional<ReceiptPrinter> printer);

}  // namespace tillora
