/*
 * Keeps the till's printer list in a settings file. load reads and decodes the file in full, and a
 * file that can't be used goes through keepAside before the empty list is returned. save encodes
 * the whole list and replaces the file in one go. Neither coroutine awaits anything, so each does
 * its file work without giving other code a turn in between.
 */
#include "data/printing/printer_store.h"

#include <QFile>

#include "data/diagnostics.h"
#include "data/expected_failure.h"
#include "data/settings_file.h"
#include "files/atomic_file.h"

namespace tillora {

namespace {

const QString kTag = QStringLiteral("printers");

// The list the bytes hold; throws PrinterFormatError (or the JSON reader's
// error) for anything but an array of well-formed printers.
std::vector<ReceiptPrinter> decode(const QByteArray& bytes)
{
    auto decoded = parseJson(bytes);
    if (!decoded)
        throw PrinterFormatError("the printer file is not JSON");
    if (!decoded->is_array())
        throw PrinterFormatError("the printer file does not hold a list");
    std::vector<ReceiptPrinter> printers;
    // One bad entry throws and discards the printers already decoded, so a later save can't
    // silently drop just that entry.
    for (const auto& entry : *decoded)
        printers.push_back(ReceiptPrinter::fromJson(entry));
    return printers;
}

// Copies the damaged file's bytes and logs the reason along with whether the copy worked. The
// original stays in place until the next save.
void keepAside(const QString& path, const QString& why)
{
    QFile file(path);
    QByteArray contents;
    if (file.open(QIODevice::ReadOnly))
        contents = file.readAll();
    const auto aside = SettingsFile(QLatin1String(PrinterStore::unreadableFileName)).path();
    // A failed open or read leaves an error on the file, which stops an empty or partial copy from
    // being written.
    const bool kept = aside && file.error() == QFileDevice::NoError && writeFileAtomically(*aside, contents);
    Diagnostics::record(QStringLiteral("printer file could not be read (%1); the till starts with no printers; %2")
                            .arg(why, kept ? QStringLiteral("the file was kept as %1").arg(*aside)
                                           : QStringLiteral("keeping a copy failed too")),
                        std::nullopt, kTag);
}

}  // namespace

QCoro::Task<std::vector<ReceiptPrinter>> PrinterStore::load() const
{
    const auto path = SettingsFile(QLatin1String(fileName)).path();
    // A missing file is the normal first start, so nothing is logged or set aside.
    if (!path || !QFile::exists(*path))
        co_return {};
    try {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            throw PrinterFormatError(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        // readAll can return part of the data after an error, so the error is checked before the
        // bytes are decoded.
        if (file.error() != QFileDevice::NoError)
            throw PrinterFormatError(file.errorString().toStdString());
        co_return decode(bytes);
    } catch (const PrinterFormatError& error) {
        keepAside(*path, QString::fromStdString(error.what()));
        co_return {};
    } catch (const Json::exception& error) {
        // Errors the JSON library raises while an entry is read are treated like a format error.
        keepAside(*path, QString::fromStdString(error.what()));
        co_return {};
    }
}

QByteArray PrinterStore::encode(const std::vector<ReceiptPrinter>& printers)
{
    Json list = Json::array();
    for (const auto& printer : printers)
        list.push_back(printer.toJson());
    return QByteArray::fromStdString(list.dump());
}

QCoro::Task<> PrinterStore::save(std::vector<ReceiptPrinter> printers) const
{
    // Written at once, on this turn: two saves can't overlap or land out of
    // order, and the file never holds half a list.
    const auto path = SettingsFile(QLatin1String(fileName)).path();
    // Having no settings path and a failed write end the same way: a note in the log, with no
    // error for the caller.
    if (!path || !writeFileAtomically(*path, encode(printers)))
        Diagnostics::note(QStringLiteral("printer list could not be saved; the change holds until the till closes"));
    co_return;
}

}  // namespace tillora
