#pragma once

#include <QList>
#include <QStringList>

class QWidget;

// Whether every caption of a window can be read whole: a text cut off by its
// own control, by the edge of a panel or by a control lying over it is lost
// to the user (a status panel that hides the declination, "Cente" for
// "Center FOV"). Measured with the fonts the controls have once polished,
// so it must run with the program's style sheets in place.
namespace captionfit {

// A button that lays its caption out over several lines sets this dynamic
// property true; its caption is then measured wrapped at word breaks.
inline constexpr const char *WordWrapProperty = "captionWraps";

// The captions of the window's controls shown to it that do not fit, one line
// each: "objectName (Class): "text" needs N px, has M". Covered: button,
// check box and radio button captions, label texts that do not wrap, group
// box titles, every tab of a tab bar (all of them on view, no scroll
// arrows), every item of a list or a drop-down list. `mayBeCut` lists labels
// whose text comes from outside and is cut off by design.
QStringList problems(QWidget *window, const QList<const QWidget *> &mayBeCut = {});

} // namespace captionfit
