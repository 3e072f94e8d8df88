#include <QApplication>
#include <QLibrary>
#include <QMainWindow>

#include "app_entry.h"
#include "channel/method_channel.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);

    QLibrary appLibrary(QCoreApplication::applicationDirPath() + QStringLiteral("/data/app"));
    auto start = reinterpret_cast<TilloraAppStart>(appLibrary.resolve(kTilloraAppStartSymbol));
    if (!start)
        return 1;

    tillora::Messenger messenger;
    TilloraAppLaunch launch{QCoreApplication::arguments().mid(1), &messenger};
    QWidget* root = start(&launch);
    if (!root)
        return 1;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tillora"));
    window.setCentralWidget(root);
    window.setGeometry(10, 10, 1280, 720);
    window.show();
    return application.exec();
}
