/*
 * Checks that an exception leaving a detached coroutine reaches the failure handler, with the tag
 * given to runDetached().
 */
#include <gtest/gtest.h>

#include "async/detached_task.h"
#include "async/manual_clock.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {
QCoro::Task<int> failLater()
{
    co_await sleepFor(1s);
    throw std::runtime_error("printer offline");
}
}  // namespace

TEST(DetachedTaskTest, WhatEscapesReachesTheFailureHandlerWithItsTag)
{
    ManualClock clock;
    QString tag;
    QString text;
    setDetachedFailureHandler([&](const QString& t, std::exception_ptr error) {
        tag = t;
        text = describeError(error);
    });
    runDetached(failLater(), QStringLiteral("printer-import"));
    // The coroutine is still asleep here; it throws only once the clock has moved.
    EXPECT_TRUE(tag.isEmpty());
    clock.advance(1s);
    EXPECT_EQ(tag, QStringLiteral("printer-import"));
    EXPECT_EQ(text, QStringLiteral("printer offline"));
    // The first handler refers to this test's local variables, so it must be replaced before they
    // go.
    setDetachedFailureHandler([](const QString&, std::exception_ptr) {});
}
