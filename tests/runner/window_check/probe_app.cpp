// A stand-in application for checking the real runner: it writes down what
// the runner handed it and when its page was first painted, and closes the
// window when asked to through a file.
#include <QByteArray>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "app_entry.h"

namespace {

void note(const QString& report, const QByteArray& line)
{
    QFile file(report);
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

class ProbePage : public QWidget {
public:
    explicit ProbePage(QString report) : report_(std::move(report))
    {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            if (QFile::exists(report_ + QStringLiteral(".close")))
                window()->close();
        });
        poll->start(20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painted_)
            return;
        painted_ = true;
        note(report_, "first-paint window-visible=" + QByteArray::number(window()->isVisible() ? 1 : 0) + " size="
                          + QByteArray::number(width()) + "x" + QByteArray::number(height()));
    }
    void showEvent(QShowEvent*) override { note(report_, "shown"); }

private:
    QString report_;
    bool painted_ = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) QWidget* tillora_app_start(const TilloraAppLaunch* launch)
{
    const QString report = qEnvironmentVariable("TILLORA_PROBE_REPORT");
    for (const std::string& argument : launch->arguments)
        note(report, "argument " + QByteArray::fromStdString(argument).toHex());
    if (qEnvironmentVariableIsSet("TILLORA_PROBE_REFUSE"))
        return nullptr;
    return new ProbePage(report);
}
