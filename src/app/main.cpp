/*
 * Exports two functions with C linkage: one applies the theme and starts the application, handing
 * back its widget, and the other records an exception passed in by pointer.
 */
#include "app_entry.h"

#include <QApplication>

#include "ui/app_start.h"
#include "ui/theme.h"

extern "C" __attribute__((visibility("default"))) QWidget* tillora_app_start(const TilloraAppLaunch* launch)
{
    // A null result means that nothing was started, not even the theme.
    if (!launch || !launch->messenger)
        return nullptr;
    // Fonts and component styles are set once for the whole process.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        tillora::applyTilloraTheme(*application);
    QStringList arguments;
    for (const auto& argument : launch->arguments)
        arguments.push_back(QString::fromStdString(argument));
    return tillora::startApplication(arguments, tillora::runnerOverrides(*launch));
}

extern "C" __attribute__((visibility("default"))) void tillora_app_event_failed(const std::exception_ptr* error)
{
    if (error)
        tillora::recordEventFailure(*error);
}
