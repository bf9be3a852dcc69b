#include "accessibility.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>

namespace accessibility {

namespace {

QString captionOf(const QObject *label)
{
    return label->property(CaptionProperty).toString();
}

// "caption: text", or the caption alone while the label is empty.
QString captionedText(const QLabel *label)
{
    const QString caption = captionOf(label);
    const QString text = label->text().simplified();
    if (text.isEmpty())
        return caption;
    if (caption.isEmpty())
        return text;
    return caption + QStringLiteral(": ") + text;
}

// A result label as a screen reader sees it: static text named
// "caption: text". A name set on the widget itself (the settled pointer
// read-out) takes precedence.
class ResultLabelInterface : public QAccessibleWidget
{
public:
    explicit ResultLabelInterface(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            return captionedText(static_cast<const QLabel *>(widget()));
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *resultLabelFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String("QLabel") || !object || !object->isWidgetType()
        || !object->property(CaptionProperty).isValid())
        return nullptr;
    return new ResultLabelInterface(static_cast<QLabel *>(object));
}

bool takesFocus(const QWidget *widget)
{
    // Compound controls (tab widgets, spin boxes) pass their focus on to
    // a part of theirs; the control itself is what the reader names.
    return (widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy();
}

// Qt's own parts of a control (a spin box's line edit, a scroll area's
// viewport) are not in the accessibility tree.
bool isInternalPart(const QWidget *widget)
{
    return widget->objectName().startsWith(QLatin1String("qt_"));
}

QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 (%2)").arg(widget->objectName(), QLatin1String(widget->metaObject()->className()));
}

} // namespace

void installResultLabels()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(resultLabelFactory);
}

void setResultCaption(QLabel *label, const QString &caption)
{
    installResultLabels();
    label->setProperty(CaptionProperty, caption);
}

QStringList applyNames(QWidget *window, std::initializer_list<Name> table)
{
    installResultLabels();
    QStringList missing;
    for (const Name &entry : table) {
        const QString objectName = QString::fromLatin1(entry.objectName);
        QWidget *widget = window->objectName() == objectName ? window : window->findChild<QWidget *>(objectName);
        if (!widget) {
            missing << objectName;
            continue;
        }
        const QString name = QString::fromUtf8(entry.name);
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            setResultCaption(label, name);
            continue;
        }
        widget->setAccessibleName(name);
        // The label beside a control names it too (a combo box on Linux is
        // read by its label, its own name being the item shown).
        if (QWidget *parent = widget->parentWidget())
            for (QLabel *label : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                if (label->buddy() == widget)
                    label->setAccessibleName(name);
    }
    return missing;
}

bool isResultControl(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return spin->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->isReadOnly();
    if (qobject_cast<const QProgressBar *>(widget))
        return true;
    return qobject_cast<const QLabel *>(widget) && widget->property(CaptionProperty).isValid();
}

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return QString();
    // Where Qt makes a combo box's name the item it shows (Linux), a screen
    // reader names it by the label it is labelled by: its buddy label.
    if (face->role() == QAccessible::ComboBox) {
        QStringList labels;
        for (const auto &relation : face->relations(QAccessible::Label))
            if (relation.first && qobject_cast<QLabel *>(relation.first->object()))
                labels << relation.first->text(QAccessible::Name);
        if (!labels.isEmpty())
            return labels.join(QLatin1Char(' '));
    }
    return face->text(QAccessible::Name);
}

QStringList namingProblems(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() != window || isInternalPart(widget))
            continue;
        if (takesFocus(widget) || isResultControl(widget))
            controls << widget;
    }

    QStringList problems;
    QHash<QString, QWidget *> byName;
    for (QWidget *widget : std::as_const(controls)) {
        const QString name = accessibleName(widget).trimmed();
        if (name.isEmpty()) {
            problems << describe(widget) + QStringLiteral(": no accessible name");
            continue;
        }
        const QString key = name.toCaseFolded();
        if (QWidget *other = byName.value(key)) {
            problems << describe(widget) + QStringLiteral(": the name \"%1\" is also %2's").arg(name, describe(other));
            continue;
        }
        byName.insert(key, widget);
    }
    return problems;
}

QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (widget->window() != window || !widget->isEnabled() || !widget->isVisibleTo(window))
            continue;
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        if (chain.contains(widget))
            break;
        chain << widget;
    }
    return chain;
}

QList<QWidget *> focusOrderWithin(QWidget *container)
{
    const auto insideControl = [container](const QWidget *widget) {
        for (const QWidget *above = widget->parentWidget(); above && above != container; above = above->parentWidget())
            if (takesFocus(above))
                return true;
        return false;
    };
    QList<QWidget *> order;
    for (QWidget *widget = container->nextInFocusChain(); widget && widget != container;
         widget = widget->nextInFocusChain()) {
        if (!container->isAncestorOf(widget) || isInternalPart(widget) || !takesFocus(widget)
            || insideControl(widget))
            continue;
        if (order.contains(widget))
            break;
        order << widget;
    }
    return order;
}

void setTabOrder(const QList<QWidget *> &order)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : order) {
        if (!widget)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void setTabOrder(std::initializer_list<QWidget *> order)
{
    setTabOrder(QList<QWidget *>(order));
}

QString withoutMnemonic(const QString &caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                plain += QLatin1Char('&');
            else
                continue;
            ++i;
            continue;
        }
        plain += caption.at(i);
    }
    return plain;
}

SettledAnnouncer::SettledAnnouncer(QLabel *label, const QString &caption, int delayMs)
    : QObject(label)
    , m_label(label)
    , m_caption(caption)
{
    setResultCaption(label, caption);
    // A name of its own keeps the label from announcing each new text as it
    // is written; the name follows the text once it has settled.
    label->setAccessibleName(captionedText(label));
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &SettledAnnouncer::announce);
}

void SettledAnnouncer::textChanged()
{
    m_timer.start();
}

void SettledAnnouncer::announce()
{
    m_timer.stop();
    const QString name = captionedText(m_label);
    if (m_label->accessibleName() == name)
        return;
    m_label->setAccessibleName(name);
}

} // namespace accessibility
