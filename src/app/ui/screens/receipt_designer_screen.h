#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/notice.h"
#include "data/printing/receipt_design.h"
#include "state/state.h"
#include "ui/receipt/receipt_design_sample.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class AppLocalizations;
class ProgressRing;
class RadioChoiceList;
class SectionHeading;
class StepSlider;
class SwitchCard;
class TiloPill;

// "Receipt design": the device's bill and kitchen ticket. Every control
// stores its change at once; beside them a sample order is previewed in the
// design as it stands, and a test print sends it to the printers of its
// role. The controls act only once the stored design is held, so a change
// never writes the defaults over the device's design.
class ReceiptDesignerScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptDesignerScreen(state::Container& container, QWidget* parent = nullptr);
    ~ReceiptDesignerScreen() override;

    // The preview and the test print show the kitchen ticket (true) or the bill.
    bool isKitchenView() const { return kitchenView_; }
    void setKitchenView(bool kitchen);

    // The document the pane shows, and what it was built from: the design's
    // JSON text, "|", the language, "|" and the view.
    const QByteArray& previewPdf() const { return previewPdf_; }
    const QString& previewKey() const { return previewKey_; }
    // A newer document than the one shown is being built.
    bool isPreviewBuilding() const { return shownGeneration_ != latestGeneration_; }
    QWidget* previewPane() const { return pane_; }
    // What the cloud told of the restaurant; settled once both requests
    // answered or one failed.
    const SampleBusiness& business() const { return business_; }
    bool isBusinessSettled() const { return businessSettled_; }

    // Sends the previewed document to the printers of its role, or to the
    // print dialog when there are none; tells the outcome.
    QCoro::Task<> testPrint();

    // The controls, for tests and the screenshots.
    QWidget* controls() const { return controls_; }
    QToolButton* testPrintButton() const { return testPrint_; }
    SectionHeading* billHeading() const { return billHeading_; }
    SectionHeading* kitchenHeading() const { return kitchenHeading_; }
    TiloPill* billSegment() const { return billSegment_; }
    TiloPill* kitchenSegment() const { return kitchenSegment_; }
    RadioChoiceList* languageChoices() const { return language_; }
    RadioChoiceList* fontChoices() const { return font_; }
    RadioChoiceList* logoSizeChoices() const { return logoSize_; }
    RadioChoiceList* kitchenFontChoices() const { return kitchenFont_; }
    StepSlider* textScaleSlider() const { return textScale_; }
    StepSlider* kitchenScaleSlider() const { return kitchenScale_; }
    SwitchCard* boldCard() const { return bold_; }
    SwitchCard* italicCard() const { return italic_; }
    SwitchCard* taxInvoiceCard() const { return taxInvoice_; }
    SwitchCard* logoCard() const { return showLogo_; }
    SwitchCard* qrCard() const { return showQr_; }
    SwitchCard* kitchenBoldCard() const { return kitchenBold_; }
    QLineEdit* headerNoteField() const { return headerNote_; }
    QLineEdit* footerNoteField() const { return footerNote_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> loadBusiness(QPointer<ReceiptDesignerScreen> self);
    static QCoro::Task<> buildPreview(QPointer<ReceiptDesignerScreen> self, quint64 generation, ReceiptDesign design,
                                      QString lang, bool kitchen, SampleBusiness business, QString key);
    static QCoro::Task<> runTestPrint(QPointer<ReceiptDesignerScreen> self);

    QWidget* buildControls();
    QWidget* buildPreviewArea();
    // The design copied with one change, stored at once; nothing until the
    // stored design is held.
    void patch(const ReceiptDesignChange& change);
    // Every control from the held design, then a fresh preview.
    void redraw();
    void refreshPreview();
    QString documentLanguage() const;
    void retranslate();
    void notify(const QString& text, NoticeTone tone);

    state::Container& container_;
    state::Subscription designSubscription_;
    state::Subscription localeSubscription_;
    bool kitchenView_ = false;
    bool notesFilled_ = false;
    SampleBusiness business_;
    bool businessSettled_ = false;
    QByteArray previewPdf_;
    QString previewKey_;
    quint64 latestGeneration_ = 0;
    quint64 shownGeneration_ = 0;

    QWidget* controls_ = nullptr;
    QToolButton* testPrint_ = nullptr;
    SectionHeading* billHeading_ = nullptr;
    SectionHeading* kitchenHeading_ = nullptr;
    TiloPill* billSegment_ = nullptr;
    TiloPill* kitchenSegment_ = nullptr;
    RadioChoiceList* language_ = nullptr;
    RadioChoiceList* font_ = nullptr;
    RadioChoiceList* logoSize_ = nullptr;
    RadioChoiceList* kitchenFont_ = nullptr;
    StepSlider* textScale_ = nullptr;
    StepSlider* kitchenScale_ = nullptr;
    SwitchCard* bold_ = nullptr;
    SwitchCard* italic_ = nullptr;
    SwitchCard* taxInvoice_ = nullptr;
    SwitchCard* showLogo_ = nullptr;
    SwitchCard* showQr_ = nullptr;
    SwitchCard* kitchenBold_ = nullptr;
    QLineEdit* headerNote_ = nullptr;
    QLineEdit* footerNote_ = nullptr;
    QWidget* paneHolder_ = nullptr;
    QWidget* pane_ = nullptr;
    ProgressRing* spinner_ = nullptr;
    // Texts set again on a language change.
    std::vector<std::function<void(const AppLocalizations&)>> captions_;
};

}  // namespace tillora
