/*
 * Runs the tillora_pos executable as a child process in its edge role and follows it through its
 * log file. start() ends any earlier process, launches a new one and reads the bound port from the
 * log; stop() asks the process to end, kill() ends it at once. The data folder belongs to the
 * fixture and not to a process, so a test can start the edge again over the same files. The log
 * stays there too, which is why its readers compare counts or take the last match.
 */
#pragma once

#include <memory>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/run_task.h"

namespace tillora::test {

// The real tillora_pos in the edge role, with its support folder in a
// temporary folder of its own.
class EdgeProcessTest : public ::testing::Test {
protected:
    // The process has to be gone before data_ is destroyed and its folder is deleted.
    ~EdgeProcessTest() override { stop(); }

    QString store() const { return data_.path() + QStringLiteral("/com.corvath/Tillora"); }
    QString edgePath(const QString& name) const { return store() + QStringLiteral("/edge/") + name; }
    QString log() const
    {
        // Before the first start there is no log; the text is then empty and counts taken from it
        // are 0.
        QFile file(store() + QStringLiteral("/tillora-edge-diagnostics.log"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Starts the edge and waits for its listening note; the bound port.
    quint16 start()
    {
        stop();
        // Notes of earlier starts are still in the log, so the wait below looks for one more than
        // this.
        const qsizetype listenedBefore = log().count(QStringLiteral("edge: listening on"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data_.path());
        environment.insert(QStringLiteral("HOME"), data_.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Values that the test runner's own environment holds for these must not reach the child.
        environment.remove(QStringLiteral("TILLORA_EDGE"));
        environment.remove(QStringLiteral("TILLORA_CUSTOMER_DISPLAY"));
        process_ = std::make_unique<QProcess>();
        process_->setProcessEnvironment(environment);
        process_->setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system choose a free port, so the test can't collide with something
        // already listening.
        process_->start(QStringLiteral(TILLORA_POS_PATH), {QStringLiteral("--edge"), QStringLiteral("--port"), QStringLiteral("0")});
        const bool listening = test::waitUntil(
            [&] { return log().count(QStringLiteral("edge: listening on")) > listenedBefore; }, std::chrono::seconds(60));
        EXPECT_TRUE(listening) << "no listening note; output: " << process_->readAll().toStdString() << "\n"
                               << log().toStdString();
        const auto matches = QRegularExpression(QStringLiteral("edge: listening on 0\\.0\\.0\\.0:(\\d+) \\(https\\)"))
                                 .globalMatch(log());
        // The last match wins, since earlier starts left their own notes. It stays 0 if no note
        // matches, which callers can check.
        quint16 port = 0;
        for (auto it = matches; it.hasNext();)
            port = static_cast<quint16>(it.next().captured(1).toUInt());
        return port;
    }

    // As a power cut or a crash would: no chance to finish anything.
    void kill()
    {
        if (!process_)
            return;
        process_->kill();
        // Waiting until the process is gone keeps it from touching the folder after this returns.
        process_->waitForFinished(10'000);
        process_.reset();
    }

    // Asks the process to end and gives it 10 seconds, then kills it. Without a process it does
    // nothing, so start() and the destructor can call it at any time.
    void stop()
    {
        if (!process_)
            return;
        process_->terminate();
        if (!process_->waitForFinished(10'000)) {
            process_->kill();
            process_->waitForFinished(5'000);
        }
        process_.reset();
    }

    // The last pin the edge noted for a new pair.
    QString notedPin() const
    {
        // 44 characters is the Base64 length of 32 bytes. The result is empty if no pair was ever
        // noted.
        const auto matches = QRegularExpression(QStringLiteral("edge: TLS identity created, pin (\\S{44})")).globalMatch(log());
        QString pin;
        for (auto it = matches; it.hasNext();)
            pin = it.next().captured(1);
        return pin;
    }

    QTemporaryDir data_;
    std::unique_ptr<QProcess> process_;
};

}  // namespace tillora::test
