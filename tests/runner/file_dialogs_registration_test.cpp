/*
 * Fills a registrar through registerPlugins, wraps it with a messenger in a launch, and reads the
 * providers back from a container built on that launch's overrides. A second launch with an
 * unfilled registrar shows the fallback.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app_entry.h"
#include "channel/method_channel.h"
#include "data/file_dialogs_provider.h"
#include "data/platform_messenger.h"
#include "dialogs/qt_file_dialog_service.h"
#include "plugin_registrar.h"
#include "plugin_registration.h"
#include "ui/app_start.h"

using namespace tillora;

namespace {

// The file dialogs the runner registers are the ones the application's
// holder hands to the screens; without them every dialog is "not available".
TEST(FileDialogsRegistrationTest, TheRunnersFileDialogsReachTheApplication)
{
    platform::PluginRegistrar registrar;
    registerPlugins(registrar);
    // Stops the test on a null or other service, so the equality check further down can't pass by
    // comparing two nulls.
    ASSERT_NE(dynamic_cast<platform::QtFileDialogService*>(registrar.fileDialogs.get()), nullptr);
    const auto& registered = registrar.registered();
    EXPECT_NE(std::find(registered.begin(), registered.end(), QStringLiteral("tillora/file_dialogs")), registered.end());

    Messenger messenger;
    const TilloraAppLaunch withService{{}, &messenger, &registrar};
    state::Container container(runnerOverrides(withService));
    // Compares pointers, so an equal but separate service would fail.
    EXPECT_EQ(container.read(fileDialogsProvider), registrar.fileDialogs);
    EXPECT_EQ(container.read(platformMessengerProvider), &messenger);

    // Never goes through registerPlugins, yet the launch's registrar pointer is still non-null.
    const platform::PluginRegistrar empty;
    const TilloraAppLaunch withoutService{{}, &messenger, &empty};
    state::Container alone(runnerOverrides(withoutService));
    EXPECT_NE(dynamic_cast<NoFileDialogs*>(alone.read(fileDialogsProvider).get()), nullptr);
}

}  // namespace
