#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of lib/ and data/: an event loop, no widgets.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
