/*
 * Checks the three kinds of answer a method channel can give. Two channels with the same name on
 * one Messenger act as host and client: the host's handler returns a MethodResult, and
 * invokeMethod() turns it into a value or an exception.
 */
#include <gtest/gtest.h>

#include "channel/method_channel.h"
#include "support/run_task.h"

using namespace tillora;

TEST(MethodChannelTest, AnswersSuccessErrorAndNotImplemented)
{
    Messenger messenger;
    MethodChannel host(messenger, QStringLiteral("tillora/window"));
    host.setMethodCallHandler([](const MethodCall& call) {
        if (call.method == QStringLiteral("isFullScreen"))
            return MethodResult::success(false);
        if (call.method == QStringLiteral("toggleFullScreen"))
            return MethodResult::error(QStringLiteral("window_transition_failed"));
        return MethodResult::notImplemented();
    });

    MethodChannel client(messenger, QStringLiteral("tillora/window"));
    EXPECT_EQ(test::runTask(client.invokeMethod(QStringLiteral("isFullScreen"))), Json(false));
    try {
        test::runTask(client.invokeMethod(QStringLiteral("toggleFullScreen")));
        FAIL() << "expected an error answer";
    } catch (const PlatformException& e) {
        // The handler gave only a code, so the message stays empty and the details null.
        EXPECT_EQ(e.code, QStringLiteral("window_transition_failed"));
        EXPECT_TRUE(e.message.isEmpty());
        EXPECT_TRUE(e.details.is_null());
    }
    EXPECT_THROW(test::runTask(client.invokeMethod(QStringLiteral("maximize"))), MissingPluginException);

    // No handler is set under this name. call() hands back the result itself, where invokeMethod()
    // would throw.
    MethodChannel unanswered(messenger, QStringLiteral("tillora/other"));
    EXPECT_EQ(unanswered.call(QStringLiteral("anything")).kind(), MethodResult::Kind::NotImplemented);
}
