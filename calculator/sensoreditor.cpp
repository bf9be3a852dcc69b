/*
 * Turns the read-only Sensor Selected fields into an editor and writes them back to sensor.lst. An
 * Alt-click on Edit3, caught by the event filter, makes it writable. Once its text holds the
 * non-empty access code, Edit3Change unlocks the other fields and shows Button3 and Button4. Both
 * buttons build a record through writeRecordFromFields, which edits a copy of the database, sorts
 * it and writes the file; then m_reload reads the file back. m_database refers to the window's own
 * vector, so it changes only through that reload.
 */
#include "sensoreditor.h"

#include "guarded.h"
#include "numbertext.h"
#include "sensorfile.h"
#include "settings.h"
#include "ui_mainwindow.h"

#include <QMouseEvent>
#include <QPointingDevice>

// The filter must be installed on Edit3 for eventFilter to see its mouse presses.
SensorEditor::SensorEditor(const Ui::TForm1 &form, const QVector<sensore> &database,
                           std::function<int()> shownPosition, std::function<void()> reload, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_database(database)
    , m_shownPosition(std::move(shownPosition))
    , m_reload(std::move(reload))
{
    m_form.Edit3->installEventFilter(this);
    connect(m_form.Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
    connect(m_form.Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(m_form.Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

// The window's database is left alone until the file is written, so a
// failed write changes nothing.
void SensorEditor::writeRecordFromFields(QVector<sensore> records, int position) const
{
    // `records` is a copy, and `position` must index it. SaveSensorRecord checks the range first,
    // and Button4Click passes the index of the record it has just appended.
    sensore &record = records[position];
    // The texts are cut to their byte capacities when encoded.
    record.produtt = m_form.Edit1->text();
    record.modello = m_form.Edit2->text();
    // The box value is a double, so it is rounded to a whole count before narrowing to 32 bits.
    record.numpx = qint32(numbertext::roundHalfEven(m_form.NumberBox1->value()));
    record.numpy = qint32(numbertext::roundHalfEven(m_form.NumberBox2->value()));
    record.micpx = m_form.NumberBox3->value();
    record.micpy = m_form.NumberBox4->value();
    record.caratt = m_form.Edit3->text();
    // Qt's plain text separates lines with a single \n, and the stored text uses CR LF, so "a\nb"
    // is kept as "a\r\nb".
    record.usato = m_form.Memo1->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // Sorting can move the edited record away from `position`, which is why the window reloads
    // instead of patching its rows.
    sortSensors(records);
    sensorfile::write(QString::fromLatin1(sensorfile::FileName), records);
}

void SensorEditor::SaveSensorRecord(int position)
{
    // shownPosition gives -1 when no sensor is shown, so nothing is written and nothing is
    // reloaded.
    if (position < 0 || position >= m_database.size())
        return;
    writeRecordFromFields(m_database, position);
    // The reload comes only after the write, so the grid and m_database show the sorted file.
    m_reload();
}

void SensorEditor::Edit3MouseActivate()
{
    // Only Edit3 becomes writable here; the editor opens once its text contains the code.
    m_form.Edit3->setReadOnly(false);
}

void SensorEditor::Edit3Change()
{
    // An empty code would match every text, because contains("") is true, so it never opens the
    // editor. Once the editor is open, later text changes are ignored.
    if (m_editorMode || settings().accessCode.isEmpty() || !m_form.Edit3->text().contains(settings().accessCode))
        return;
    m_editorMode = true;
    m_form.Edit1->setReadOnly(false);
    m_form.Edit2->setReadOnly(false);
    for (NumberBox *box : {m_form.NumberBox1, m_form.NumberBox2, m_form.NumberBox3, m_form.NumberBox4})
        box->setReadOnly(false);
    m_form.Memo1->setReadOnly(false);
    m_form.Button3->show();
    m_form.Button4->show();
}

void SensorEditor::Button3Click()
{
    guarded([this] {
        // With no sensor listed there is no selected record: nothing to do.
        if (m_form.StringGrid1->rowCount() == 0 || m_form.StringGrid1->currentRow() < 0)
            return;
        // The record shown in the fields is the one the user edits.
        SaveSensorRecord(m_shownPosition());
    });
}

void SensorEditor::Button4Click()
{
    guarded([this] {
        // Appending to a copy leaves the window's database untouched if the write fails. The new
        // record has empty bytes, so it is encoded over zeros.
        QVector<sensore> records = m_database;
        records.append(sensore{});
        writeRecordFromFields(records, int(records.size()) - 1);
        m_reload();
    });
}

bool SensorEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Alt with a mouse button, nothing else: no Shift or Ctrl, no other
    // button held, no pen or touch.
    if (watched == m_form.Edit3 && event->type() == QEvent::MouseButtonPress) {
        // A MouseButtonPress event is delivered as a QMouseEvent.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A press with no device is counted as coming from a mouse.
        const QInputDevice::DeviceType device = mouse->device() ? mouse->device()->type()
                                                                : QInputDevice::DeviceType::Mouse;
        // Presses synthesized from touch input are rejected.
        const bool fromMouse = mouse->source() == Qt::MouseEventNotSynthesized
            && (device == QInputDevice::DeviceType::Mouse || device == QInputDevice::DeviceType::TouchPad);
        // buttons() includes the button just pressed, so only other held buttons remain. A left
        // press while the right button is held leaves Qt::RightButton and is rejected.
        const bool otherButtonHeld = (mouse->buttons() & ~mouse->button()) != Qt::NoButton;
        // The modifiers must equal Alt exactly: Alt+Shift fails.
        if (mouse->modifiers() == Qt::AltModifier && fromMouse && !otherButtonHeld)
            Edit3MouseActivate();
    }
    // The press is never consumed, so Edit3 still gets it.
    return QObject::eventFilter(watched, event);
}
