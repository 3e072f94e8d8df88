#pragma once

#include <chrono>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace tillora {

// Sends `bytes` to a raw TCP printer on its own connection: connects within
// `connectLimit`, hands over the whole job in one write and closes within
// `sendLimit` of the connection. Time limits run on the injectable clock.
// Throws PrinterDeliveryError (print_service.h) on refusal, time-out or a
// write error; the socket is gone either way.
QCoro::Task<> sendToRawPrinter(QString host, quint16 port, QByteArray bytes, std::chrono::milliseconds connectLimit,
                               std::chrono::milliseconds sendLimit);

}  // namespace tillora
