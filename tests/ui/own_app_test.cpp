// Without a host application the plug-in's application object creates (and later destroys) one.

#include "ui/application.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(PluginApplicationOwnTest, CreatesAQApplicationWhenTheHostHasNone)
{
    ASSERT_EQ(QApplication::instance(), nullptr);
    {
        ui::PluginApplication app;
        EXPECT_TRUE(app.ownsQApplication());
        EXPECT_NE(qobject_cast<QApplication *>(QApplication::instance()), nullptr);
    }
    EXPECT_EQ(QApplication::instance(), nullptr);
}
