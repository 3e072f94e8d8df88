#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_design.h"
#include "json/json.h"

namespace tillora {

// What the cloud told of the restaurant, for the sample documents: the app
// settings' "app_name" and the selected branch's record. Nothing where it is
// not known (yet, or at all).
struct SampleBusiness {
    std::optional<QString> restaurantName;
    std::optional<Json> branch;
};

// The restaurant name the sample prints: the branch's name, else the app
// name, else the built-in one.
QString sampleBusinessName(const QString& lang, const SampleBusiness& business);

// The sample order the receipt designer previews and test-prints, in Arabic
// for "ar" and English otherwise; its seller block takes the branch's
// details where they are not empty.
Json receiptSampleOrder(const QString& lang, const SampleBusiness& business);

// The sample kitchen lines: this station's, and one of another station.
Json sampleKitchenItems(const QString& lang);
Json sampleOtherKitchenItems(const QString& lang);

// The bill (or, with `kitchenView`, the kitchen ticket) of the sample in
// `design`, on the roll page of `widthDots`.
QCoro::Task<QByteArray> buildDesignPreview(ReceiptDesign design, QString lang, qint64 widthDots, bool kitchenView,
                                           SampleBusiness business);

}  // namespace tillora
