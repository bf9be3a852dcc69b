// libcurl as the downloads load it: found by the soname the build read, and
// refused with a clear reason when it is older than the options they set.
#include "curllibrary.h"

#include <QTest>

class TestCurlLibrary : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheBuildsLibrary();
    void version_data();
    void version();
};

void TestCurlLibrary::loadsTheBuildsLibrary()
{
    QString problem;
    const CurlLibrary *curl = curlLibrary(problem);
    QVERIFY2(curl, qPrintable(problem));
    QVERIFY(problem.isEmpty());
    // Every option the downloads set is one this library takes.
    CURL *easy = curl->easy_init();
    QVERIFY(easy);
    QCOMPARE(curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"), CURLE_OK);
    // And a refusal comes back as a result, which the downloads check.
    QCOMPARE_NE(curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,nonsense"), CURLE_OK);
    curl->easy_cleanup(easy);
}

void TestCurlLibrary::version_data()
{
    QTest::addColumn<unsigned>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    const QString tooOld = "libcurl %1 is too old: Korvane needs libcurl 7.85.0 or later";
    QTest::newRow("7.74.0 (Debian 11)") << 0x074A00u << "7.74.0" << tooOld.arg("7.74.0");
    QTest::newRow("7.84.0, one short") << 0x075400u << "7.84.0" << tooOld.arg("7.84.0");
    QTest::newRow("no text: from the number") << 0x074A00u << "" << tooOld.arg("7.74.0");
    QTest::newRow("7.85.0, the first") << 0x075500u << "7.85.0" << "";
    QTest::newRow("7.88.1 (Debian 12)") << 0x075801u << "7.88.1" << "";
    QTest::newRow("8.14.1") << 0x080E01u << "8.14.1" << "";
}

void TestCurlLibrary::version()
{
    QFETCH(unsigned, number);
    QFETCH(QString, text);
    const QByteArray latin1 = text.toLatin1();
    QTEST(curlversion::problem(number, latin1.constData()), "problem");
}

QTEST_GUILESS_MAIN(TestCurlLibrary)
#include "tst_curllibrary.moc"
