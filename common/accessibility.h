#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <initializer_list>

class QLabel;
class QWidget;

// What a screen reader needs from the program's windows: a name for every
// control that takes focus or shows a result, read through Qt's
// accessibility interfaces, and a tab order that follows the layout.
namespace accessibility {

// The dynamic property that makes a label a result label: it is read as
// "caption: text" (the caption alone while it is empty), so a value such as
// an info line says what it is. Set it in a .ui form (a string property
// "accessibleCaption") or with setResultCaption().
inline constexpr const char *CaptionProperty = "accessibleCaption";

// Lets result labels be read with their caption. Every window that has
// result labels calls it before it is shown; calling it again does nothing.
void installResultLabels();

void setResultCaption(QLabel *label, const QString &caption);

// One control of a window, by its object name, and the name a screen
// reader gives it. For a result label the name is its caption.
struct Name
{
    const char *objectName;
    const char *name; // UTF-8
};

// Names the window's controls from the table (and the buddy labels beside
// them, so a label that abbreviates reads in full); returns the object names the
// window does not hold, so a stale table shows up in the tests.
QStringList applyNames(QWidget *window, std::initializer_list<Name> table);

// A control that shows a result: a read-only text or number field, a result
// label, a progress bar.
bool isResultControl(const QWidget *widget);

// The accessible name a screen reader reads for the widget: its interface's
// name, or for a combo box the name of its buddy label where there is one.
QString accessibleName(QWidget *widget);

// The controls of the window (those of its own window, hidden pages
// included) that take focus or show a result but have an empty accessible
// name or one that another of them has too, one line each:
// "objectName (Class): ..." . Empty when every control is named.
QStringList namingProblems(QWidget *window);

// The widgets that Tab visits, in order, from the window's first one:
// enabled, shown to the window and accepting Tab focus.
QList<QWidget *> tabChain(QWidget *window);

// The controls inside `container` that take Tab focus, in their present
// focus order, shown or not (the parts of a compound control are left to
// it). For placing a page built from its own form in its window's order.
QList<QWidget *> focusOrderWithin(QWidget *container);

// Sets the tab order to the given sequence (each widget after the one
// before it); null entries are skipped.
void setTabOrder(std::initializer_list<QWidget *> order);
void setTabOrder(const QList<QWidget *> &order);

// A menu caption without its mnemonic marks: "Save &as ..." -> "Save as ...",
// "&&" -> "&".
QString withoutMnemonic(const QString &caption);

// A label whose text changes with every move of the pointer: a screen
// reader hears its text only once it has stayed the same for `delay`, not
// every step on the way. Call textChanged() after each write.
class SettledAnnouncer : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultDelayMs = 400;

    SettledAnnouncer(QLabel *label, const QString &caption, int delayMs = DefaultDelayMs);

    void textChanged();
    // Announces the present text at once (what the timer does when it runs out).
    void announce();
    bool isPending() const { return m_timer.isActive(); }

private:
    QLabel *m_label;
    QString m_caption;
    QTimer m_timer;
};

} // namespace accessibility
