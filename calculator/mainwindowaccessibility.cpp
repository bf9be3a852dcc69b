#include "mainwindowaccessibility.h"

#include "accessibility.h"
#include "ui_mainwindow.h"

#include <QShortcut>
#include <QToolButton>

namespace mainwindowaccessibility {

namespace {

// The stepper's buttons follow the binning field in the tab order.
void nameStepper(Ui::TForm1 &f)
{
    f.UpDown1->downButton()->setAccessibleName(QStringLiteral("Decrease binning"));
    f.UpDown1->upButton()->setAccessibleName(QStringLiteral("Increase binning"));
    accessibility::setTabOrder({f.NumberBox8, f.UpDown1->downButton(), f.UpDown1->upButton(), f.NumberBox11});
}

// What the mouse alone could do: a click on the chosen row of the list shows
// its stored sensor again (Enter does it from the keyboard); the binning
// field, whose text cannot be typed, steps with the Up and Down keys as
// its stepper does.
void addKeys(Ui::TForm1 &f, QObject *window, const std::function<void()> &showChosenAgain)
{
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *again = new QShortcut(QKeySequence(key), f.StringGrid1, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(again, &QShortcut::activated, window, showChosenAgain);
    }
    auto *up = new QShortcut(QKeySequence(Qt::Key_Up), f.NumberBox8, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(up, &QShortcut::activated, f.UpDown1, &UpDown::stepUp);
    auto *down = new QShortcut(QKeySequence(Qt::Key_Down), f.NumberBox8, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(down, &QShortcut::activated, f.UpDown1, &UpDown::stepDown);
}

void setNameOnce(QWidget *widget, const QString &name)
{
    // Each change is announced: only a new unit renames the fields.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

} // namespace

void apply(Ui::TForm1 &form, QObject *window, const std::function<void()> &showChosenAgain)
{
    // The form's result labels are read as "caption: text".
    accessibility::installResultLabels();
    nameStepper(form);
    addKeys(form, window, showChosenAgain);
}

void nameFieldOfView(Ui::TForm1 &form, FovUnit unit)
{
    const QString inUnit = unit == FovUnit::Degrees ? QStringLiteral("(degrees), result")
                                                    : QStringLiteral("(arc-minutes), result");
    setNameOnce(form.NumberBox15, QStringLiteral("Field of view X ") + inUnit);
    setNameOnce(form.NumberBox16, QStringLiteral("Field of view Y ") + inUnit);
    setNameOnce(form.NumberBox20, QStringLiteral("Field of view diagonal ") + inUnit);
}

} // namespace mainwindowaccessibility
