/*
 * Checks the QtDialogs message boxes and number box without a person to answer them. Before each
 * call that blocks, a single-shot timer with no delay is queued. It fires inside the dialog's own
 * modal event loop, finds the box through QApplication::activeModalWidget, reads what it shows and
 * closes it by a button, a key, accept or reject. The tests check that "\r\n" becomes "\n" and
 * that the text is shown as plain text. They also check that confirm answers true only on OK and
 * that confirmAction labels its button with the action's text. Finally they check that inputNumber
 * passes on its options and gives back an optional number.
 */
#include "qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The production message boxes: plain text, Windows line breaks shown as
// line breaks, the answer of an OK/Cancel question, and the number box.
class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxesShowPlainText();
    void confirmReturnsTheChosenButton();
    void actionQuestionNamesItsButton_data();
    void actionQuestionNamesItsButton();
    void numberBoxTakesItsLimitsAndAnswers();

private:
    // Reads and answers the next message box once it is open.
    void answerNextBox(QMessageBox::StandardButton button, QString *text, Qt::TextFormat *format,
                       QMessageBox::Icon *icon = nullptr);
};

// Must be called before the dialog call, because that call blocks in its modal loop and the queued
// timer runs only there. The lambda copies the pointers, so the caller's variables must stay alive
// until the dialog returns; as locals of the test, they do.
void TestQtDialogs::answerNextBox(QMessageBox::StandardButton button, QString *text, Qt::TextFormat *format,
                                  QMessageBox::Icon *icon)
{
    QTimer::singleShot(0, this, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // If no message box is active, the lambda records the failure and returns without clicking
        // anything.
        QVERIFY(box);
        *text = box->text();
        *format = box->textFormat();
        if (icon)
            *icon = box->icon();
        // Clicking the standard button ends the modal loop and lets the dialog call return its
        // answer.
        box->button(button)->click();
    });
}

void TestQtDialogs::messageBoxesShowPlainText()
{
    QtDialogs dialogs;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    answerNextBox(QMessageBox::Ok, &text, &format);
    // The input has a Windows line break and HTML tags. Expected are a plain "\n" and the tags
    // left as literal text, which together with PlainText shows nothing was read as markup.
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
    // Starts as Question, so reading NoIcon afterwards shows that the box really had no icon.
    QMessageBox::Icon icon = QMessageBox::Question;
    answerNextBox(QMessageBox::Cancel, &text, &format, &icon);
    QVERIFY(!dialogs.confirm(QStringLiteral("Go on?")));
    // The question (the NGC search's "Slew to ... ?") shows no icon.
    QCOMPARE(icon, QMessageBox::NoIcon);
    answerNextBox(QMessageBox::Ok, &text, &format);
    QVERIFY(dialogs.confirm(QStringLiteral("Go on?")));
}

void TestQtDialogs::actionQuestionNamesItsButton_data()
{
    QTest::addColumn<QString>("press"); // the button's text, or "Escape"
    QTest::addColumn<bool>("answer");
    QTest::newRow("the action") << "Empty Cache" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Escape") << "Escape" << false;
    // Return presses the default button, so the answer is false only because Cancel is the
    // default.
    QTest::newRow("Return: Cancel is the default") << "Return" << false;
}

// The box shows the action's own text on its button, beside Cancel, and
// nothing that only says OK.
void TestQtDialogs::actionQuestionNamesItsButton()
{
    QFETCH(QString, press);
    QFETCH(bool, answer);
    QtDialogs dialogs;
    QStringList buttons;
    QString text;
    // Captures by reference. This is safe for the locals because the lambda runs inside
    // confirmAction's modal loop, before the function returns.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        if (press == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (press == QLatin1String("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else
            for (QAbstractButton *button : box->buttons())
                if (button->text().remove(QLatin1Char('&')) == press)
                    button->click();
    });
    QCOMPARE(dialogs.confirmAction(QStringLiteral("It holds 3 files.\r\n\r\nEmpty the picture cache?"),
                                   QStringLiteral("Empty Cache")),
             answer);
    QCOMPARE(text, QStringLiteral("It holds 3 files.\n\nEmpty the picture cache?"));
    // Sorted because the order of buttons in a box follows the platform's layout. Only the set of
    // labels is compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "Empty Cache"}));
}

// The number box opens with the value, limits and decimals asked for; OK
// gives the number in it, Cancel nothing.
void TestQtDialogs::numberBoxTakesItsLimitsAndAnswers()
{
    QtDialogs dialogs;
    NumberInputOptions options;
    options.title = QStringLiteral("Picture Scale");
    options.label = QStringLiteral("Arc-seconds per pixel (0: none):");
    options.value = 1.25;
    options.maximum = 36000;
    options.decimals = 3;
    // The same options are used twice. The first pass accepts and must give 2.5; the second
    // rejects and must give nothing, even though the field was changed.
    for (const bool accept : {true, false}) {
        QString label;
        // Starts at -1, so any value the lambda failed to read shows up as a mismatch.
        double shown = -1, top = -1;
        int decimals = -1;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(box);
            label = box->labelText();
            shown = box->doubleValue();
            top = box->doubleMaximum();
            decimals = box->doubleDecimals();
            // The value is changed before closing, so the accepted answer must be the field's
            // final content, 2.5, not the starting 1.25.
            box->setDoubleValue(2.5);
            accept ? box->accept() : box->reject();
        });
        const std::optional<double> answer = dialogs.inputNumber(options);
        QCOMPARE(label, options.label);
        QCOMPARE(shown, 1.25);
        QCOMPARE(top, 36000.0);
        QCOMPARE(decimals, 3);
        QCOMPARE(answer, accept ? std::optional<double>(2.5) : std::nullopt);
    }
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
