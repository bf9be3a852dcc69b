/*
 * Checks that ExtensionArrowStyle, once set on the application, lets a menu bar with a menu be
 * built without mapping any image-format plugin. It also checks that the style's extension-button
 * icons match a plain Fusion style's in sizes and pixels for both layout directions. A loaded
 * plugin is detected by looking for "/imageformats/" among the process's mapped files in
 * /proc/self/maps. QtTest runs the slots in declaration order, so the plugin check runs before
 * anything else in the process reads an image.
 */
#include "extensionarrowstyle.h"

#include <QFile>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

#include <memory>

class TestExtensionArrowStyle : public QObject
{
    Q_OBJECT

private slots:
    void menuBarLoadsNoImagePlugin();
    void arrowsAreTheDefaultStyles_data();
    void arrowsAreTheDefaultStyles();
};

namespace {

bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // An unreadable map counts as nothing loaded; the test skips beforehand where the file is
    // absent.
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/imageformats/");
}

} // namespace

// Runs first, before anything in this program has read a picture.
void TestExtensionArrowStyle::menuBarLoadsNoImagePlugin()
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("the loaded libraries cannot be listed here");
    // This is checked first, so that a plugin already mapped before the style is installed is not
    // blamed on the menu bar.
    QVERIFY(!imagePluginLoaded());
    ExtensionArrowStyle *style = ExtensionArrowStyle::forApplicationStyle();
    QVERIFY(style);
    QApplication::setStyle(style);
    QMenuBar menuBar;
    menuBar.addMenu(QStringLiteral("File"));
    QVERIFY(!imagePluginLoaded());
}

void TestExtensionArrowStyle::arrowsAreTheDefaultStyles_data()
{
    QTest::addColumn<int>("pixmap");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("menu bar") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::LeftToRight;
    QTest::newRow("menu bar, right to left") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::RightToLeft;
    QTest::newRow("vertical tool bar") << int(QStyle::SP_ToolBarVerticalExtensionButton) << Qt::LeftToRight;
}

// The same sizes and the same pixels as the style it stands in for.
void TestExtensionArrowStyle::arrowsAreTheDefaultStyles()
{
    QFETCH(int, pixmap);
    QFETCH(Qt::LayoutDirection, direction);
    ExtensionArrowStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyleOption option;
    option.direction = direction;
    const auto standardPixmap = QStyle::StandardPixmap(pixmap);
    const QIcon ours = style.standardIcon(standardPixmap, &option);
    const QIcon theirs = plain->standardIcon(standardPixmap, &option);
    // Without any available size the loop below would compare nothing and pass.
    QVERIFY(!theirs.availableSizes().isEmpty());
    QCOMPARE(ours.availableSizes(), theirs.availableSizes());
    for (const QSize &size : theirs.availableSizes())
        QCOMPARE(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage());
    // Asked without an option, the application's direction decides, as before.
    QCOMPARE(style.standardIcon(standardPixmap).pixmap(16).toImage(),
             plain->standardIcon(standardPixmap).pixmap(16).toImage());
}

QTEST_MAIN(TestExtensionArrowStyle)
#include "tst_extensionarrowstyle.moc"
