/*
 * Drives the main window's sensor editor as a user does. An Alt-click unlocks the characteristics
 * field, the access code typed into it enters editor mode, and Modify (Button3) and Create New
 * (Button4) write sensor.lst. Every write is checked by splitting the file into fixed-size records
 * and decoding them: sort order, cut texts, rounded numbers, and bytes that no field covers.
 * Unwritable, helped by a zero-byte file size limit, forces writes to fail, and the test then
 * checks that file, memory and display are all unchanged. cleanup restores the default Settings
 * after each test, because one test installs its own access code.
 */
#include "filesizelimit.h"
#include "mainwindowfixture.h"

#include "settings.h"

#include <QPlainTextEdit>
#include <QPushButton>


namespace {

// The bytes of a record that no field of the window covers: the gap, the
// reserved numbers and flags, and the two reserved texts.
QByteArray reservedBytes(const QByteArray &record)
{
    // Offsets 36–39, 56–119 and 413–615 give 4 + 64 + 203 = 271 bytes, the size checked for a new
    // record.
    return record.mid(36, 4) + record.mid(56, 64) + record.mid(413, 203);
}

// Splits the file into whole sensore::Size records and drops any incomplete tail. A missing or
// unreadable file gives an empty vector.
QVector<QByteArray> fileRecords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    QVector<QByteArray> records;
    for (qsizetype at = 0; at + sensore::Size <= content.size(); at += sensore::Size)
        records << content.mid(at, sensore::Size);
    return records;
}

void enterEditorMode(TForm1 &form)
{
    // Only Alt with no other modifier unlocks Edit3. The cursor is then moved to the end without
    // selecting, so the typed code is appended to the text rather than replacing a selection.
    QTest::mouseClick(form.Edit3, Qt::LeftButton, Qt::AltModifier);
    form.Edit3->setFocus();
    form.Edit3->end(false);
    // Types whichever code is installed, so the helper also works after installSettings.
    QTest::keyClicks(form.Edit3, settings().accessCode);
}

// Makes sensor.lst and its folder unwritable, also for a process that
// permissions do not stop (root): then no file may grow past 0 bytes.
class Unwritable
{
public:
    // Removes write permission from sensor.lst and from the folder, so neither the file nor a new
    // temporary file can be written.
    explicit Unwritable(const QString &folder)
        : m_folder(folder)
    {
        QFile::setPermissions(QDir(folder).filePath("sensor.lst"), QFileDevice::ReadOwner);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Gives the owner write permission back, so the fixture can delete its folder afterwards.
    ~Unwritable()
    {
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(QDir(m_folder).filePath("sensor.lst"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

private:
    QString m_folder;
    // Created with the guard, this size limit stops any file from growing, even where permissions
    // are ignored.
    FileSizeLimit m_noGrowth{0};
};

} // namespace

class TestSensorEditor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { installSettings(Settings()); }

    void altClickUnlocksCharacteristics_data();
    void altClickUnlocksCharacteristics();
    void accessCodeEntersEditorMode_data();
    void accessCodeEntersEditorMode();
    void modifyCutsTextAndKeepsReservedBytes();
    void createNewAddsSortedRecord();
    void failedWriteChangesNothing();
    void modifyWithNoSensorListedDoesNothing();
    void anyButtonShowsTheRowThatModifyChanges_data();
    void anyButtonShowsTheRowThatModifyChanges();
};

void TestSensorEditor::altClickUnlocksCharacteristics_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("writable");

    // Alt alone unlocks with either button. Adding Shift or Ctrl does not.
    QTest::newRow("Alt") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    QTest::newRow("Alt, right button") << Qt::RightButton << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    QTest::newRow("Shift+Alt") << Qt::LeftButton << (Qt::ShiftModifier | Qt::AltModifier) << false;
    QTest::newRow("Ctrl+Alt") << Qt::LeftButton << (Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("no modifier") << Qt::LeftButton << Qt::KeyboardModifiers() << false;
}

void TestSensorEditor::altClickUnlocksCharacteristics()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, writable);

    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    form.show();
    QTest::mouseClick(form.Edit3, button, modifiers);
    // The click unlocks only Edit3. Edit1 stays read-only and editor mode is not entered.
    QCOMPARE(!form.Edit3->isReadOnly(), writable);
    QVERIFY(form.Edit1->isReadOnly());
    QVERIFY(!form.editorMode());
}

void TestSensorEditor::accessCodeEntersEditorMode_data()
{
    QTest::addColumn<QString>("accessCode"); // empty: the built-in one
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("entered");

    // The code may sit amid other text and is case-sensitive. A code from the settings replaces
    // the built-in one.
    QTest::newRow("code amid other text") << QString() << "xxTovrebalduyy" << true;
    QTest::newRow("letter case matters") << QString() << "tovrebaldu" << false;
    QTest::newRow("code from the settings") << "Sesame" << "my Sesame!" << true;
    QTest::newRow("built-in code replaced") << "Sesame" << "Tovrebaldu" << false;
}

void TestSensorEditor::accessCodeEntersEditorMode()
{
    QFETCH(QString, accessCode);
    QFETCH(QString, typed);
    QFETCH(bool, entered);

    // A custom code is installed only for rows that give one. cleanup puts back the defaults.
    if (!accessCode.isEmpty()) {
        Settings custom;
        custom.accessCode = accessCode;
        installSettings(custom);
    }
    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    form.show();
    // The editor buttons are hidden until the code is typed.
    QVERIFY(form.Button3->isHidden());

    QTest::mouseClick(form.Edit3, Qt::LeftButton, Qt::AltModifier);
    form.Edit3->setFocus();
    form.Edit3->end(false);
    QTest::keyClicks(form.Edit3, typed);

    QCOMPARE(form.editorMode(), entered);
    QCOMPARE(form.Button3->isVisible(), entered);
    QCOMPARE(form.Button4->isVisible(), entered);
    // NumberBox1 and NumberBox4 are cast to QLineEdit so they can share the loop with the plain
    // line edits.
    for (QLineEdit *field : {form.Edit1, form.Edit2, static_cast<QLineEdit *>(form.NumberBox1),
                             static_cast<QLineEdit *>(form.NumberBox4)})
        QCOMPARE(!field->isReadOnly(), entered);
    QCOMPARE(!form.Memo1->isReadOnly(), entered);

    // The mode survives a reload of the database.
    form.LoadSensorDatabase();
    QCOMPARE(form.Button4->isVisible(), entered);
}

void TestSensorEditor::modifyCutsTextAndKeepsReservedBytes()
{
    MainWindowFixture f;
    QVector<sensore> sensors = fixtureSensors();
    // Widens the record to its full size before filling it, so every byte is set.
    sensors[0].bytes.resize(sensore::Size);
    for (int i = 0; i < sensore::Size; ++i) // every byte that no field covers is set
        sensors[0].bytes[i] = char(0x40 + i % 50);
    f.writeSensors(sensors);
    const QByteArray before = fileRecords(f.path("sensor.lst")).first();
    // The default configuration selects A1, so A1 is the sensor shown when the window opens.
    f.writeDefault(QStringLiteral("A1"));
    TForm1 &form = f.open();
    form.show();
    enterEditorMode(form);
    QCOMPARE(shownSensor(form), QStringLiteral("Alpha A1"));

    form.Edit1->setText(QStringLiteral("Manufactur12")); // 12 characters
    form.NumberBox1->setValue(1234.5);                  // a whole number, halves to even
    form.Memo1->setPlainText(QStringLiteral("Cam One\nCam Three"));
    form.Button3->click();

    QVERIFY2(f.scripted.texts("error").isEmpty(), qPrintable(f.scripted.shown.join('\n')));
    const QVector<QByteArray> records = fileRecords(f.path("sensor.lst"));
    QCOMPARE(records.size(), 7);
    QVector<sensore> decoded;
    for (const QByteArray &record : records)
        decoded << sensorrecord::decode(record.constData());
    // After Modify the file must still be in CompareSensors order.
    for (int i = 1; i < decoded.size(); ++i)
        QVERIFY(CompareSensors(decoded[i - 1], decoded[i]) <= 0);
    // The record is found by its model, because the new manufacturer can move it in the sort.
    const auto modified = std::find_if(decoded.cbegin(), decoded.cend(),
                                       [](const sensore &s) { return s.modello == QLatin1String("A1"); });
    QVERIFY(modified != decoded.cend());
    QCOMPARE(modified->produtt, QStringLiteral("Manufactur"));
    QCOMPARE(modified->numpx, 1234);
    // Line breaks in the memo are stored as CRLF.
    QCOMPARE(modified->usato, QStringLiteral("Cam One\r\nCam Three"));
    // The bytes no field covers come through the rewrite unchanged.
    QCOMPARE(reservedBytes(records[modified - decoded.cbegin()]), reservedBytes(before));

    // Reloaded: the default configuration's sensor is shown again.
    QCOMPARE(shownSensor(form), QStringLiteral("Manufactur A1"));
    // The new manufacturer sorts after the others, so it is last in the list.
    QCOMPARE(form.ComboBox1->itemText(form.ComboBox1->count() - 1), QStringLiteral("Manufactur"));
}

void TestSensorEditor::createNewAddsSortedRecord()
{
    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A2"));
    TForm1 &form = f.open();
    form.show();
    enterEditorMode(form);
    // Filter 1 leaves Beta Dup shown, and its field values become the new record's values.
    chooseFilter(form.ComboBox4, 1);
    QCOMPARE(shownSensor(form), QStringLiteral("Beta Dup"));

    form.Edit1->setText(QStringLiteral("Aardvark"));
    form.Edit2->setText(QStringLiteral("New one"));
    form.Button4->click();

    QVERIFY2(f.scripted.texts("error").isEmpty(), qPrintable(f.scripted.shown.join('\n')));
    const QVector<QByteArray> records = fileRecords(f.path("sensor.lst"));
    QCOMPARE(records.size(), 8);
    // "Aardvark" sorts before every fixture manufacturer, so the new record comes first.
    const sensore first = sensorrecord::decode(records.first().constData());
    QCOMPARE(first.produtt + QLatin1Char(' ') + first.modello, QStringLiteral("Aardvark New one"));
    QCOMPARE(first.numpx, 1280); // the fields as they stood
    // A created record starts from zeros outside its fields rather than copying the bytes of the
    // shown record.
    QCOMPARE(reservedBytes(records.first()), QByteArray(4 + 64 + 203, '\0'));
    QCOMPARE(records.first().mid(1 + 8, 2), QByteArray(2, '\0')); // after the manufacturer's text

    // After the reload the count includes the new record and every filter is cleared.
    QCOMPARE(form.Label33->text(), QStringLiteral("[8 entries]"));
    for (QComboBox *list : {form.ComboBox1, form.ComboBox2, form.ComboBox3, form.ComboBox4})
        QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(listedSensors(form).first(), QStringLiteral("Aardvark New one"));
    QVERIFY(listedSensors(form).contains(QStringLiteral("Beta Dup"))); // the source record stays
    // The reload shows the default configuration's sensor, A2, again.
    QCOMPARE(shownSensor(form), QStringLiteral("Alpha A2"));
}

void TestSensorEditor::failedWriteChangesNothing()
{
    MainWindowFixture f;
    f.writeSensors();
    // Keeps the exact bytes for comparison after the failed writes.
    const QByteArray before = [&] {
        QFile file(f.path("sensor.lst"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    TForm1 &form = f.open();
    form.show();
    enterEditorMode(form);
    form.Edit1->setText(QStringLiteral("Aardvark"));
    {
        Unwritable guard(f.dir.path());
        // Both buttons are clicked while the guard holds. The guard's scope ends before anything
        // is checked, so permissions are restored for reading.
        form.Button4->click();
        form.Button3->click();
    }

    // Each failed write shows its own error text.
    QCOMPARE(f.scripted.texts("error").size(), 2);
    QFile file(f.path("sensor.lst"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // Memory, grid and count all keep the seven sensors.
    QCOMPARE(form.SensorDatabase().size(), 7);
    QCOMPARE(form.StringGrid1->rowCount(), 7);
    QCOMPARE(form.Label33->text(), QStringLiteral("[7 entries]"));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"sensor.lst"}); // no temporary left
}

void TestSensorEditor::modifyWithNoSensorListedDoesNothing()
{
    MainWindowFixture f;
    // Writes an empty sensor.lst, so the grid lists no rows.
    f.writeSensors({});
    TForm1 &form = f.open();
    form.show();
    enterEditorMode(form);
    QVERIFY(form.editorMode());
    form.Button3->click();
    // With no row to modify, nothing is shown and the file stays at 0 bytes.
    QVERIFY(f.scripted.shown.isEmpty());
    QCOMPARE(QFileInfo(f.path("sensor.lst")).size(), 0);
    QCOMPARE(form.Label33->text(), QStringLiteral("[0 entries]"));
}

void TestSensorEditor::anyButtonShowsTheRowThatModifyChanges_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    // Every mouse button moves the current row, not only the left one.
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
    QTest::newRow("left") << Qt::LeftButton;
}

// The row a click moves to is shown at once, and "Modify" writes the fields
// over that record, never over the sensor shown before the click.
void TestSensorEditor::anyButtonShowsTheRowThatModifyChanges()
{
    QFETCH(Qt::MouseButton, button);
    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A1"));
    TForm1 &form = f.open();
    form.show();
    // visualRect needs a laid-out, exposed grid to give a point that hits the cell.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    enterEditorMode(form);
    QCOMPARE(shownSensor(form), QStringLiteral("Alpha A1"));

    auto *grid = form.StringGrid1;
    // Clicks the centre of column 1 of row 3.
    QTest::mouseClick(grid->viewport(), button, {}, grid->visualRect(grid->model()->index(3, 1)).center());
    // Lets pending events reach the window before its fields are read.
    QCoreApplication::processEvents();
    QCOMPARE(grid->currentRow(), 3);
    QCOMPARE(shownSensor(form), QStringLiteral("Beta TC-211"));
    QCOMPARE(fieldText(form, "NumberBox1"), QStringLiteral("3000"));
    QCOMPARE(fieldText(form, "NumberBox17"), QStringLiteral("9.0")); // the optics of that sensor

    form.Memo1->setPlainText(QStringLiteral("Edited camera"));
    form.Button3->click();

    QVERIFY2(f.scripted.texts("error").isEmpty(), qPrintable(f.scripted.shown.join('\n')));
    QStringList written;
    for (const QByteArray &record : fileRecords(f.path("sensor.lst"))) {
        const sensore s = sensorrecord::decode(record.constData());
        written << s.produtt + QLatin1Char(' ') + s.modello + QLatin1Char(' ') + s.usato;
    }
    // Only the clicked row's record takes the new memo text, and A1 keeps its own.
    QCOMPARE(written, QStringList({"Alpha A1 Cam One", "Alpha A2 Cam Two", "Alpha A9 ", "Beta Dup ",
                                   "Beta TC-211 Edited camera", "Delta Q4 ", "Gamma Dup "}));
}

QTEST_MAIN(TestSensorEditor)
#include "tst_sensoreditor.moc"
