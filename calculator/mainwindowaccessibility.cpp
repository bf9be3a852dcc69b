#include "mainwindowaccessibility.h"

#include "accessibility.h"
#include "numberbox.h"
#include "sensorgrid.h"
#include "mainwindow.h"
#include "updown.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace mainwindowaccessibility {

namespace {

// Object name -> accessible name. Names are spelt out in full where the
// captions abbreviate or misspell; fields the program computes say
// "result". Labels listed here are result labels, read as "name: text".
QStringList nameControls(TForm1 &form)
{
    // A screen reader names each filter list by the label beside it.
    QComboBox *const filters[] = {form.ComboBox1, form.ComboBox2, form.ComboBox3, form.ComboBox4};
    for (int i = 0; i < 4; ++i)
        if (auto *label = form.findChild<QLabel *>(QStringLiteral("LabelFilter%1").arg(i + 1)))
            label->setBuddy(filters[i]);
    return accessibility::applyNames(
        &form,
        {
            // Sensor list
            {"StringGrid1", "Sensor list"},
            {"Label33", "Sensors listed"},
            {"Button3", "Modify sensor"},
            {"Button4", "Create new sensor"},
            {"Button7", "FOV (show the image window)"},
            // Filters
            {"ComboBox1", "Manufacturer filter"},
            {"ComboBox2", "Megapixels filter"},
            {"ComboBox3", "Diagonal filter"},
            {"ComboBox4", "Technology filter"},
            // Telescope
            {"NumberBox5", "Focal length (mm)"},
            {"NumberBox6", "Aperture (mm)"},
            {"NumberBox7", "Focal ratio (f/), result"},
            {"NumberBox25", "Airy disk diameter, U band (µm), result"},
            {"NumberBox26", "Airy disk diameter, B band (µm), result"},
            {"NumberBox27", "Airy disk diameter, V band (µm), result"},
            {"NumberBox28", "Airy disk diameter, R band (µm), result"},
            {"NumberBox29", "Airy disk diameter, I band (µm), result"},
            // Sensor Selected
            {"Edit1", "Manufacturer"},
            {"Edit2", "Model"},
            {"NumberBox19", "Megapixels, result"},
            {"NumberBox1", "Pixel count X"},
            {"NumberBox2", "Pixel count Y"},
            {"NumberBox3", "Pixel size X (µm)"},
            {"NumberBox4", "Pixel size Y (µm)"},
            {"NumberBox17", "Sensor size X (mm), result"},
            {"NumberBox18", "Sensor size Y (mm), result"},
            {"NumberBox23", "Sensor diagonal (mm), result"},
            {"NumberBox24", "Sensor diagonal (inches), result"},
            {"Edit3", "Sensor characteristics"},
            {"Memo1", "Mounted on cameras"},
            // FOV
            {"Label39", "Field of view formula"},
            {"Label8", "Field of view unit"},
            {"NumberBox22", "Field of view (square degrees), result"},
            // Binning
            {"NumberBox8", "Binning"},
            {"UpDownDown", "Decrease binning"},
            {"UpDownUp", "Increase binning"},
            {"NumberBox11", "Binned pixel count X, result"},
            {"NumberBox12", "Binned pixel count Y, result"},
            {"NumberBox9", "Binned pixel size X (µm), result"},
            {"NumberBox10", "Binned pixel size Y (µm), result"},
            {"NumberBox13", "Image scale X (arc-seconds per pixel), result"},
            {"NumberBox14", "Image scale Y (arc-seconds per pixel), result"},
            {"NumberBox21", "Binned megapixels, result"},
        });
}

// Down the left column (list, then the selected sensor), the buttons between
// the columns, then the right column from the filters to the binning; inside
// a group row by row, left to right.
void orderTabs(TForm1 &f)
{
    accessibility::setTabOrder({
        f.StringGrid1, f.Edit1, f.Edit2, f.NumberBox19, f.NumberBox1, f.NumberBox2, f.NumberBox3, f.NumberBox4,
        f.NumberBox17, f.NumberBox18, f.NumberBox23, f.NumberBox24, f.Edit3, f.Memo1,
        f.Button3, f.Button4, f.Button7,
        f.ComboBox1, f.ComboBox2, f.ComboBox3, f.ComboBox4,
        f.NumberBox5, f.NumberBox6, f.NumberBox7, f.NumberBox25, f.NumberBox26, f.NumberBox27, f.NumberBox28,
        f.NumberBox29,
        f.NumberBox15, f.NumberBox16, f.NumberBox20, f.NumberBox22,
        f.NumberBox8, f.UpDown1->downButton(), f.UpDown1->upButton(), f.NumberBox11, f.NumberBox12,
        f.NumberBox9, f.NumberBox10, f.NumberBox13, f.NumberBox14, f.NumberBox21,
    });
}

// What the mouse alone could do: a click on the chosen row of the list shows
// its stored sensor again (Enter does it from the keyboard); the binning
// field, whose text cannot be typed, steps with the Up and Down keys as
// its stepper does; the sensor's cameras can be read with the caret.
void addKeys(TForm1 &f)
{
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *again = new QShortcut(QKeySequence(key), f.StringGrid1, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(again, &QShortcut::activated, &f, [&f] { f.StringGrid1Click(); });
    }
    auto *up = new QShortcut(QKeySequence(Qt::Key_Up), f.NumberBox8, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(up, &QShortcut::activated, f.UpDown1, &UpDown::stepUp);
    auto *down = new QShortcut(QKeySequence(Qt::Key_Down), f.NumberBox8, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(down, &QShortcut::activated, f.UpDown1, &UpDown::stepDown);
    f.Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab leaves the list and the memo instead of walking their cells or
    // typing a tab: the arrow keys move inside them.
    f.StringGrid1->setTabKeyNavigation(false);
    f.Memo1->setTabChangesFocus(true);
}

void setNameOnce(QWidget *widget, const QString &name)
{
    // Each change is announced: only a new unit renames the fields.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

} // namespace

QStringList apply(TForm1 &form)
{
    const QStringList missing = nameControls(form);
    nameFieldOfView(form, FovUnit::Minutes);
    orderTabs(form);
    addKeys(form);
    return missing;
}

void nameFieldOfView(TForm1 &form, FovUnit unit)
{
    const QString inUnit = unit == FovUnit::Degrees ? QStringLiteral("(degrees), result")
                                                    : QStringLiteral("(arc-minutes), result");
    setNameOnce(form.NumberBox15, QStringLiteral("Field of view X ") + inUnit);
    setNameOnce(form.NumberBox16, QStringLiteral("Field of view Y ") + inUnit);
    setNameOnce(form.NumberBox20, QStringLiteral("Field of view diagonal ") + inUnit);
}

} // namespace mainwindowaccessibility
