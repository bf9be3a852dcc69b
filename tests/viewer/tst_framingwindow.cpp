#include "imagewindowfixture.h"

class TestFramingWindow : public QObject
{
    Q_OBJECT

private slots:
    void look();
};

void TestFramingWindow::look()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    f.choose(0);
    w.ui.CheckBox1->click();
    QTest::qWait(50);
    w.grab().save(QStringLiteral("/tmp/look.png"));
}

QTEST_MAIN(TestFramingWindow)
#include "tst_framingwindow.moc"
