#include <gtest/gtest.h>

#include "app_entry.h"
#include "channel/method_channel.h"
#include "data/printing/printing_service_provider.h"
#include "plugin_registrar.h"
#include "plugin_registration.h"
#include "printing/qt_printing_service.h"
#include "ui/app_start.h"

using namespace tillora;

namespace {

// The printing service the runner registers is the one the application's
// holders hand to the print paths.
TEST(PrintingRegistrationTest, TheRunnersPrintingServiceReachesTheApplication)
{
    platform::PluginRegistrar registrar;
    registerPlugins(registrar);
    ASSERT_NE(dynamic_cast<platform::QtPrintingService*>(registrar.printing.get()), nullptr);
    EXPECT_NE(std::find(registrar.registered().begin(), registrar.registered().end(), QStringLiteral("tillora/printing")),
              registrar.registered().end());

    Messenger messenger;
    const TilloraAppLaunch launch{{}, &messenger, &registrar};
    state::Container container(runnerOverrides(launch));
    EXPECT_EQ(container.read(printingServiceProvider), registrar.printing);

    // Without the runner's service, OS printing refuses rather than hangs.
    state::Container alone;
    EXPECT_NE(dynamic_cast<NoOsPrinting*>(alone.read(printingServiceProvider).get()), nullptr);
}

}  // namespace
