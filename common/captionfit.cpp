/*
 * Checks that each caption in a window can be read whole. Checker walks every child widget that
 * belongs to the window, is shown to it and is not listed in mayBeCut. It polishes each one, then
 * picks a check by the widget's type. Each check finds the text's needed size with the widget's
 * font metrics and the area the style gives that text. requireSeen compares the two, using
 * visiblePart to remove what parents clip and what later siblings cover. It collects one line per
 * failure in m_problems, which run() returns.
 */
#include "captionfit.h"

#include "accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace captionfit {

namespace {

// The "objectName (Class)" prefix that begins each problem line.
QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 (%2)").arg(widget->objectName(), QLatin1String(widget->metaObject()->className()));
}

// Qt's own parts of a control (the tab widget's stack, a view's viewport).
bool isInternalPart(const QWidget *widget)
{
    // Qt names its internal parts with this prefix, so run() skips them instead of measuring them
    // as controls.
    return widget->objectName().startsWith(QLatin1String("qt_"));
}

// The width of the widest line of `text`.
int textWidth(const QFontMetrics &metrics, const QString &text)
{
    // For multi-line text the widest line counts: for "RA\nDeclination" the result is the advance
    // of "Declination".
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The part of `area` (in the widget's coordinates) that can be seen: inside
// every parent up to the window, and not under a control drawn above it (a
// later sibling of the widget or of one of its parents).
QRect visiblePart(const QWidget *widget, QRect area, const QWidget *window)
{
    // Walks up from the widget to the window, narrowing the area at each level. Siblings that come
    // later in a parent's children list are painted above the widget, so they may cover it.
    const QWidget *at = widget;
    while (at != window && at->parentWidget() && !area.isEmpty()) {
        const QWidget *parent = at->parentWidget();
        bool above = false;
        for (QObject *child : parent->children()) {
            // Children listed before the widget lie below it; only those after it, once the flag
            // is set, can cover it.
            if (child == at) {
                above = true;
                continue;
            }
            auto *sibling = qobject_cast<const QWidget *>(child);
            if (!above || !sibling || sibling->isWindow() || !sibling->isVisibleTo(window))
                continue;
            // Moves the sibling's geometry into the coordinates of the widget at this level, so it
            // can be compared with the area.
            const QRect over = sibling->geometry().translated(-at->pos());
            if (!over.intersects(area))
                continue;
            // A cover that starts right of the area's left edge cuts off the right side; one that
            // ends before the right edge cuts off the left; one spanning both ends hides the area.
            // Example: area 0..99 and a sibling from x=60 leaves 0..59.
            if (over.left() > area.left())
                area.setRight(std::min(area.right(), over.left() - 1));
            else if (over.right() < area.right())
                area.setLeft(std::max(area.left(), over.right() + 1));
            else
                area = QRect();
        }
        // Moves the area into the parent's coordinates and clips it to the parent's rectangle. The
        // loop stops early once nothing is left.
        area = area.translated(at->pos()).intersected(parent->rect());
        at = parent;
    }
    return area;
}

// Holds the window, the labels exempted by mayBeCut and the problems found so far, for one pass of
// run().
class Checker
{
public:
    Checker(QWidget *window, const QList<const QWidget *> &mayBeCut)
        : m_window(window)
        , m_mayBeCut(mayBeCut)
    {
    }

    QStringList run()
    {
        for (QWidget *widget : m_window->findChildren<QWidget *>()) {
            if (widget->window() != m_window || !widget->isVisibleTo(m_window) || m_mayBeCut.contains(widget))
                continue;
            // Polishing first applies the style sheets, so fonts and sizes are measured as they
            // will be shown.
            widget->ensurePolished();
            // Tab bars are tested before the qt_ filter, so a tab bar is checked whatever its
            // object name.
            if (auto *tabs = qobject_cast<QTabBar *>(widget))
                checkTabs(tabs);
            else if (isInternalPart(widget))
                continue;
            else if (auto *button = qobject_cast<QPushButton *>(widget))
                checkPushButton(button);
            else if (auto *box = qobject_cast<QCheckBox *>(widget))
                checkIndicatorButton(box, QStyle::SE_CheckBoxContents);
            else if (auto *radio = qobject_cast<QRadioButton *>(widget))
                checkIndicatorButton(radio, QStyle::SE_RadioButtonContents);
            else if (auto *label = qobject_cast<QLabel *>(widget))
                checkLabel(label);
            else if (auto *group = qobject_cast<QGroupBox *>(widget))
                checkGroupTitle(group);
            else if (auto *combo = qobject_cast<QComboBox *>(widget))
                checkComboItems(combo);
            else if (auto *view = qobject_cast<QAbstractItemView *>(widget))
                checkViewItems(view);
        }
        return m_problems;
    }

private:
    // The text, `needed` wide, is placed in `area` as `alignment` says; all
    // of it must lie in the area and be seen.
    void requireSeen(const QWidget *widget, const QString &text, QSize needed, const QRect &area,
                     Qt::Alignment alignment)
    {
        // Only the horizontal alignment is used, and the text's height is capped at the area's
        // height so the placed rectangle stays inside the area.
        const QRect placed = QStyle::alignedRect(widget->layoutDirection(), alignment & Qt::AlignHorizontal_Mask,
                                                 QSize(needed.width(), std::min(needed.height(), area.height())),
                                                 area);
        // Text wider than the area can never be seen whole, so the area's width stands as the seen
        // width. Otherwise the seen width is the part of the placed text that is not clipped or
        // covered.
        const int seen = area.width() >= needed.width() ? visiblePart(widget, placed, m_window).width() : area.width();
        // Single-line checks pass a height of 0, so for them only the width decides.
        const bool tallEnough = needed.height() <= area.height();
        if (seen >= needed.width() && tallEnough)
            return;
        // Newlines are shown as '|' to keep each problem on one line, and the reported width is
        // capped at the area's width.
        m_problems << QStringLiteral("%1: \"%2\" needs %3x%4 px, has %5x%6")
                          .arg(describe(widget), QString(text).replace(QLatin1Char('\n'), QLatin1Char('|')))
                          .arg(needed.width())
                          .arg(needed.height())
                          .arg(std::min(seen, area.width()))
                          .arg(area.height());
    }

    // A text wrapped at word breaks: each word fits the width, the lines
    // the height.
    void requireWrappedSeen(const QWidget *widget, const QString &text, const QRect &area)
    {
        // A word is never broken, so the widest word must fit the width on its own.
        const QFontMetrics metrics = widget->fontMetrics();
        int widestWord = 0;
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
        // Laid out at the area's width with an effectively unbounded height, so the height
        // reflects every wrapped line.
        const QRect laidOut = metrics.boundingRect(QRect(0, 0, area.width(), 1 << 20),
                                                   Qt::AlignLeft | Qt::TextWordWrap, text);
        // Example: area 80 px wide with a 95 px word gives a needed width of 95, which is then
        // reported as not fitting.
        const QSize needed(std::max(widestWord, std::min(laidOut.width(), area.width())), laidOut.height());
        requireSeen(widget, text, needed, area, Qt::AlignCenter);
    }

    // Where the style puts a button's caption.
    static QRect buttonContents(const QAbstractButton *button, QStyle::SubElement element)
    {
        // The option carries the button's state and text, so the style returns the rectangle it
        // really draws the caption in.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(element, &option, button);
    }

    void checkPushButton(QPushButton *button)
    {
        // Mnemonic marks are not drawn, so they are removed before measuring.
        const QString text = accessibility::withoutMnemonic(button->text());
        if (text.isEmpty())
            return;
        const QRect contents = buttonContents(button, QStyle::SE_PushButtonContents);
        const QFontMetrics metrics = button->fontMetrics();
        if (button->property(WordWrapProperty).toBool()) {
            requireWrappedSeen(button, text, contents);
            return;
        }
        // The height is one font height per line: two lines at 15 px need 30 px.
        const QSize needed(textWidth(metrics, text), int(text.count(QLatin1Char('\n')) + 1) * metrics.height());
        requireSeen(button, text, needed, contents, Qt::AlignCenter);
    }

    void checkIndicatorButton(QAbstractButton *button, QStyle::SubElement contentsElement)
    {
        const QString text = accessibility::withoutMnemonic(button->text());
        if (text.isEmpty())
            return;
        const QRect contents = buttonContents(button, contentsElement);
        // The text sits beside the indicator, so only its width is compared with the contents
        // area.
        requireSeen(button, text, QSize(textWidth(button->fontMetrics(), text), 0), contents, Qt::AlignLeft);
    }

    void checkLabel(QLabel *label)
    {
        QString text = label->text();
        // Wrapping labels are left out, and so are labels that show a picture.
        if (text.isEmpty() || label->wordWrap() || !label->pixmap().isNull())
            return;
        // Rich text is turned into plain text through a QTextDocument, so markup tags are not
        // measured as text.
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        // A label strips its mnemonic marks only when it has a buddy; without one, the '&' is
        // shown and measured.
        if (label->buddy())
            text = accessibility::withoutMnemonic(text);
        const int margin = label->margin();
        // The margin is taken off each side of the contents rectangle.
        const QRect contents = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        const QFontMetrics metrics = label->fontMetrics();
        // The indent adds to the needed width; a negative indent counts as 0.
        requireSeen(label, text, QSize(textWidth(metrics, text) + std::max(label->indent(), 0), 0), contents,
                    label->alignment());
    }

    void checkGroupTitle(QGroupBox *group)
    {
        const QString title = accessibility::withoutMnemonic(group->title());
        if (title.isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        // The style gives the title's rectangle; it is clipped to the group box, since anything
        // outside the box is not seen.
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        requireSeen(group, title, QSize(group->fontMetrics().horizontalAdvance(title), 0),
                    label.intersected(group->rect()), Qt::AlignLeft);
    }

    void checkTabs(QTabBar *tabs)
    {
        // Scroll arrows hide tabs behind them: every page must be on view.
        for (QToolButton *arrow : tabs->findChildren<QToolButton *>())
            if (arrow->isVisibleTo(m_window))
                m_problems << QStringLiteral("%1: the tabs need scroll arrows (%2 px for %3 px of tabs)")
                                  .arg(describe(tabs))
                                  .arg(tabs->width())
                                  .arg(tabs->sizeHint().width());
        const QFontMetrics metrics = tabs->fontMetrics();
        for (int i = 0; i < tabs->count(); ++i) {
            const QString text = accessibility::withoutMnemonic(tabs->tabText(i));
            // Each tab's text must fit its own tab rectangle.
            requireSeen(tabs, text, QSize(metrics.horizontalAdvance(text), 0), tabs->tabRect(i), Qt::AlignCenter);
        }
    }

    void checkComboItems(QComboBox *combo)
    {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.subControls = QStyle::SC_All;
        // The edit field is where the chosen item shows, so every item in the list must fit it.
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        const QFontMetrics metrics = combo->fontMetrics();
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            requireSeen(combo, text, QSize(metrics.horizontalAdvance(text), 0), field, Qt::AlignLeft);
        }
    }

    void checkViewItems(QAbstractItemView *view)
    {
        const QAbstractItemModel *model = view->model();
        // Only single-column models are checked.
        if (!model || model->columnCount(view->rootIndex()) != 1)
            return; // tables and trees lay out their own columns
        const QRect viewport = view->viewport()->geometry();
        const auto *list = qobject_cast<const QListView *>(view);
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            const QString text = index.data().toString();
            if (list && list->wordWrap()) {
                // A wrapping list gives a long entry more lines: its row, as
                // wide as the viewport, must hold them.
                const QRect row = view->visualRect(index).translated(viewport.topLeft());
                // A row wider than the viewport is reported with its full width before its wrapped
                // text is checked.
                if (row.right() > viewport.right() + 1)
                    requireSeen(view, text, QSize(row.width(), 0), viewport, Qt::AlignLeft);
                // The wrapped text is measured in the row's width less 4 px.
                requireWrappedSeen(view, text, QRect(row.left(), 0, row.width() - 4, row.height()));
                continue;
            }
            // Without wrapping, the item's size hint width must fit the viewport.
            const QSize hint = view->sizeHintForIndex(index);
            requireSeen(view, text, QSize(hint.width(), 0), viewport, Qt::AlignLeft);
        }
    }

    QWidget *m_window;
    // Held by reference; problems() keeps the list alive for the temporary Checker's whole run.
    const QList<const QWidget *> &m_mayBeCut;
    QStringList m_problems;
};

} // namespace

// A fresh Checker for each call, so no problems carry over between windows.
QStringList problems(QWidget *window, const QList<const QWidget *> &mayBeCut)
{
    return Checker(window, mayBeCut).run();
}

} // namespace captionfit
