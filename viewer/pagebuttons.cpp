#include "pagebuttons.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

PageButtons::PageButtons(QTabWidget *pages, int columns, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int page = 0; page < pages->count(); ++page) {
        auto *button = new QPushButton(pages->tabText(page), this);
        button->setObjectName(QStringLiteral("PageButton%1").arg(page));
        button->setCheckable(true);
        button->setAccessibleName(pages->tabText(page) + QStringLiteral(" page"));
        m_group->addButton(button, page);
        grid->addWidget(button, page / columns, page % columns);
        m_buttons << button;
    }
    // Any change of a button's state (mouse, keyboard, a screen reader's
    // press) brings its page to the front; a page brought to the front by
    // the program checks its button.
    connect(m_group, &QButtonGroup::idToggled, pages, [pages](int page, bool checked) {
        if (checked)
            pages->setCurrentIndex(page);
    });
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (QAbstractButton *shown = button(page))
            shown->setChecked(true);
    });
    if (QAbstractButton *shown = button(pages->currentIndex()))
        shown->setChecked(true);
    pages->tabBar()->hide();
}
