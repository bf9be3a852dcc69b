#include "updown.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TestUpDown : public QObject
{
    Q_OBJECT

private slots:
    void formLimitsHoldThePositionQuietly();
    void buttonsShareTheWidth_data();
    void buttonsShareTheWidth();
};

// A form makes the stepper with its default limits and then sets its own:
// the position moves inside them without an announcement, and the buttons
// step within them from then on.
void TestUpDown::formLimitsHoldThePositionQuietly()
{
    UpDown stepper;
    QCOMPARE(stepper.minimum(), 0);
    QCOMPARE(stepper.maximum(), 100);
    QSignalSpy moved(&stepper, &UpDown::positionChanged);
    QVERIFY(stepper.setProperty("minimum", 1));
    QVERIFY(stepper.setProperty("maximum", 5));
    QCOMPARE(stepper.position(), 1);
    QVERIFY(moved.isEmpty());

    stepper.downButton()->click(); // at the lower limit: announced, not moved
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.last().first().toInt(), 1);
    for (int i = 0; i < 6; ++i)
        stepper.upButton()->click();
    QCOMPARE(stepper.position(), 5);

    // Limits narrowed below the position take it along, quietly again.
    moved.clear();
    stepper.setMaximum(3);
    QCOMPARE(stepper.position(), 3);
    stepper.setMinimum(4); // above the maximum: both limits are 4
    QCOMPARE(stepper.maximum(), 4);
    QCOMPARE(stepper.position(), 4);
    QVERIFY(moved.isEmpty());
}

void TestUpDown::buttonsShareTheWidth_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("down");
    QTest::addColumn<QRect>("up");

    QTest::newRow("binning stepper") << QSize(44, 21) << QRect(0, 0, 22, 21) << QRect(22, 0, 22, 21);
    QTest::newRow("odd width") << QSize(45, 20) << QRect(0, 0, 22, 20) << QRect(22, 0, 23, 20);
}

// The buttons take their places from the geometry the form gives the
// stepper before it is first drawn.
void TestUpDown::buttonsShareTheWidth()
{
    QFETCH(QSize, size);
    QFETCH(QRect, down);
    QFETCH(QRect, up);

    QWidget window;
    auto *stepper = new UpDown(1, 5, &window);
    stepper->setGeometry(QRect(QPoint(10, 10), size));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(stepper->downButton()->geometry(), down);
    QCOMPARE(stepper->upButton()->geometry(), up);
}

QTEST_MAIN(TestUpDown)
#include "tst_updown.moc"
