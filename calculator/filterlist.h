#pragma once

#include <QComboBox>

// A drop-down list of the main window's filters. The window's style sheet
// gives every control its font while the window is first shown; a plain
// combo box answers that by building its whole drop-down list (a popup
// window with a list view) only to hand the font on, a tenth of the
// program's start-up. This list builds its drop-down list when it is first
// opened (or asked for), which then takes the font from the style sheet as
// well; once built, font changes reach it as usual.
class FilterList : public QComboBox
{
    Q_OBJECT

public:
    explicit FilterList(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};
