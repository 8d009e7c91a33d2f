/*
 * Checks that pictures load from PNG without bringing in an image-format plugin, and that the tray
 * icon is built once and also becomes the window icon.
 */
#include "app/pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include "app/splash_wnd.h"
#include "support/qt_test_app.h"

namespace tollwick {
namespace {

bool ImagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("/imageformats/");
}

TEST(Pictures, PngIsReadWithoutImageFormatPlugins) {
    test::QtTestApp();
    // A plugin loaded by an earlier test stays mapped, so the later check could not show that this
    // read did without one.
    if (ImagePluginLoaded()) GTEST_SKIP() << "an image-format plugin was loaded before this test";
    const QPixmap splash = LoadPicture(QString::fromLatin1(kSplashPicture));
    EXPECT_EQ(splash.size(), QSize(384, 317));
    EXPECT_FALSE(ImagePluginLoaded());
    EXPECT_TRUE(LoadPicture(QStringLiteral(":/tollwick/none.png")).isNull());
}

TEST(Pictures, IconIsReadOnceAtTraySizes) {
    test::QtTestApp();
    // With the icon cleared first, the later match can come only from TollwickIcon setting it.
    QApplication::setWindowIcon(QIcon());
    const QIcon icon = TollwickIcon();
    EXPECT_EQ(icon.availableSizes(),
              (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), icon.cacheKey());
    EXPECT_EQ(TollwickIcon().cacheKey(), icon.cacheKey());
}

} // namespace
} // namespace tollwick
