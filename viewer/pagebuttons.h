#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QTabWidget;

// The page names of a tab widget as buttons in rows. The image window's left
// column is too narrow for its six page names in one tab bar, which would
// hide two of them behind scroll arrows; in two rows all six stay on view.
// The buttons follow the current page and set it, and the tab widget's own
// bar is hidden.
class PageButtons : public QWidget
{
    Q_OBJECT

public:
    PageButtons(QTabWidget *pages, int columns, QWidget *parent);

    QAbstractButton *button(int page) const { return m_buttons.value(page); }
    QList<QAbstractButton *> buttons() const { return m_buttons; }

private:
    QList<QAbstractButton *> m_buttons;
    QButtonGroup *m_group;
};
