#include "qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The production message boxes: plain text, Windows line breaks shown as
// line breaks, and the answer of an OK/Cancel question.
class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxesShowPlainText();
    void confirmReturnsTheChosenButton();

private:
    // Reads and answers the next message box once it is open.
    void answerNextBox(QMessageBox::StandardButton button, QString *text, Qt::TextFormat *format,
                       QMessageBox::Icon *icon = nullptr);
};

void TestQtDialogs::answerNextBox(QMessageBox::StandardButton button, QString *text, Qt::TextFormat *format,
                                  QMessageBox::Icon *icon)
{
    QTimer::singleShot(0, this, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        *text = box->text();
        *format = box->textFormat();
        if (icon)
            *icon = box->icon();
        box->button(button)->click();
    });
}

void TestQtDialogs::messageBoxesShowPlainText()
{
    QtDialogs dialogs;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    answerNextBox(QMessageBox::Ok, &text, &format);
    dialogs.message(QStringLiteral("File successfully downloaded to:\r\n<b>sensor.lst</b>"));
    QCOMPARE(text, QStringLiteral("File successfully downloaded to:\n<b>sensor.lst</b>"));
    QCOMPARE(format, Qt::PlainText);

    answerNextBox(QMessageBox::Ok, &text, &format);
    dialogs.error(QStringLiteral("Error: Not Found"));
    QCOMPARE(text, QStringLiteral("Error: Not Found"));
}

void TestQtDialogs::confirmReturnsTheChosenButton()
{
    QtDialogs dialogs;
    QString text;
    Qt::TextFormat format;
    QMessageBox::Icon icon = QMessageBox::Question;
    answerNextBox(QMessageBox::Cancel, &text, &format, &icon);
    QVERIFY(!dialogs.confirm(QStringLiteral("Go on?")));
    // The question (the NGC search's "Slew to ... ?") shows no icon.
    QCOMPARE(icon, QMessageBox::NoIcon);
    answerNextBox(QMessageBox::Ok, &text, &format);
    QVERIFY(dialogs.confirm(QStringLiteral("Go on?")));
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
