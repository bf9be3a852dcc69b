/*
 * Builds the Night window: a row of controls for site, night and minimum altitude, a target row,
 * the chart, a pointer read-out and the night's figures as text. Every change of a control ends in
 * recompute, which builds a fresh NightPlan for the current site, night and minimum altitude, then
 * fills the chart model, the summary lines and the window title from it. When the code itself
 * changes a control, it sets m_setting around the change, so that control's signal handler returns
 * early. That way nothing is recomputed twice, and siteChosen and minimumAltitudeChanged are not
 * echoed back to the caller. A plan is held only while one could be built; otherwise the chart is
 * empty and the summary is a single message.
 */
#include "nightwindow.h"

#include "dialogs.h"
#include "guarded.h"
#include "numberbox.h"
#include "korvaneerror.h"
#include "savefile.h"

#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// An empty accessibleName sets none; the buttons whose text already says what they do pass an
// empty one.
QPushButton *button(const QString &text, const char *objectName, const QString &accessibleName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    if (!accessibleName.isEmpty())
        b->setAccessibleName(accessibleName);
    return b;
}

// The buddy takes the focus when the caption's & shortcut is pressed, so each caption below is
// also the keyboard route to its control.
QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// The span of nights offered. The date edit's range and the clamp in showNight both use it, and it
// matches the 1900 to 2100 years NightPlan's constructor accepts.
const QDate FirstNight(1900, 1, 1);
const QDate LastNight(2100, 12, 31);

} // namespace

NightWindow::NightWindow(Clock clock, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("NightWindow"));
    setWindowTitle(QStringLiteral("Night"));

    siteBox = new QComboBox(this);
    siteBox->setObjectName(QStringLiteral("SiteBox"));
    siteBox->setAccessibleName(QStringLiteral("Observing site"));
    siteBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    previousButton = button(QStringLiteral("<"), "PreviousButton", QStringLiteral("Previous night"), this);
    previousButton->setToolTip(QStringLiteral("Previous night"));
    nextButton = button(QStringLiteral(">"), "NextButton", QStringLiteral("Next night"), this);
    nextButton->setToolTip(QStringLiteral("Next night"));
    for (QPushButton *b : {previousButton, nextButton})
        b->setFixedWidth(28);
    dateEdit = new QDateEdit(this);
    dateEdit->setObjectName(QStringLiteral("DateEdit"));
    dateEdit->setAccessibleName(QStringLiteral("Night of"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDateRange(FirstNight, LastNight);
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    tonightButton = button(QStringLiteral("&Tonight"), "TonightButton", QString(), this);
    minimumBox = new NumberBox(NumberBox::Kind::Integer, this);
    minimumBox->setObjectName(QStringLiteral("MinimumBox"));
    minimumBox->setAccessibleName(QStringLiteral("Minimum altitude, degrees"));
    minimumBox->setRange(0, 89);
    // This value is set before the signals are connected below, so the starting value neither
    // recomputes nor emits minimumAltitudeChanged.
    minimumBox->setValue(30);
    minimumBox->setMaximumWidth(44);
    saveChartButton = button(QStringLiteral("Save &Chart..."), "SaveChartButton", QString(), this);

    targetLabel = new QLabel(this);
    targetLabel->setObjectName(QStringLiteral("TargetLabel"));
    targetLabel->setTextFormat(Qt::PlainText);
    framedButton = button(QStringLiteral("&Framed Target"), "FramedButton", QString(), this);
    framedButton->setToolTip(QStringLiteral("Take the target from the image window again"));
    chart = new NightChart(this);
    readout = new QLabel(this);
    readout->setObjectName(QStringLiteral("Readout"));
    readout->setTextFormat(Qt::PlainText);
    readout->setAccessibleName(QStringLiteral("Pointer read-out"));
    // A space instead of empty text, here and in the pointedAt handler, so the label always holds
    // some text.
    readout->setText(QStringLiteral(" "));
    summaryText = new QLabel(this);
    summaryText->setObjectName(QStringLiteral("SummaryText"));
    summaryText->setTextFormat(Qt::PlainText);
    summaryText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    summaryText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    summaryText->setWordWrap(true);
    summaryText->setAccessibleName(QStringLiteral("The night's figures"));

    auto *controls = new QHBoxLayout;
    controls->addWidget(caption(QStringLiteral("&Site"), siteBox, this));
    controls->addWidget(siteBox);
    controls->addSpacing(10);
    controls->addWidget(caption(QStringLiteral("&Night of"), dateEdit, this));
    controls->addWidget(previousButton);
    controls->addWidget(dateEdit);
    controls->addWidget(nextButton);
    controls->addWidget(tonightButton);
    controls->addSpacing(10);
    controls->addWidget(caption(QStringLiteral("&Minimum altitude (°)"), minimumBox, this));
    controls->addWidget(minimumBox);
    controls->addStretch(1);
    controls->addWidget(saveChartButton);

    auto *targetRow = new QHBoxLayout;
    targetRow->addWidget(targetLabel, 1);
    targetRow->addWidget(framedButton);

    auto *whole = new QVBoxLayout(this);
    whole->addLayout(controls);
    whole->addLayout(targetRow);
    whole->addWidget(chart, 1);
    whole->addWidget(readout);
    whole->addWidget(summaryText);
    resize(820, 640);

    // The index is -1 while the box is being emptied. That change, and the ones setSites makes
    // under m_setting, are ignored, so only a user's choice updates m_sites.current, emits
    // siteChosen and recomputes.
    connect(siteBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_setting || index < 0)
            return;
        m_sites.current = index;
        emit siteChosen(index);
        recompute();
    });
    // The editor's date range already keeps its dates within FirstNight to LastNight, so no clamp
    // is needed here as there is in showNight.
    connect(dateEdit, &QDateEdit::dateChanged, this, [this](QDate date) {
        if (m_setting)
            return;
        m_night = date;
        recompute();
    });
    connect(previousButton, &QPushButton::clicked, this, [this] { showNight(m_night.addDays(-1)); });
    connect(nextButton, &QPushButton::clicked, this, [this] { showNight(m_night.addDays(1)); });
    connect(tonightButton, &QPushButton::clicked, this, [this] { showTonight(); });
    // recompute runs before the signal, so a receiver sees the window already redrawn for the new
    // altitude.
    connect(minimumBox, &NumberBox::valueChanged, this, [this](double value) {
        if (m_setting)
            return;
        recompute();
        emit minimumAltitudeChanged(value);
    });
    connect(saveChartButton, &QPushButton::clicked, this, [this] { saveChart(); });
    connect(framedButton, &QPushButton::clicked, this, [this] { emit framedTargetWanted(); });
    // The chart reports the instant under the pointer; readoutAt turns it into text from the
    // current plan and target.
    connect(chart, &NightChart::pointedAt, this, [this](const QDateTime &utc) {
        const QString text = readoutAt(utc);
        readout->setText(text.isEmpty() ? QStringLiteral(" ") : text);
    });
}

std::optional<ObservingSite> NightWindow::site() const
{
    if (const ObservingSite *site = m_sites.currentSite())
        return *site;
    return std::nullopt;
}

void NightWindow::setSites(const SiteList &list)
{
    // m_sites is replaced first. m_setting keeps the clear and the refill from being taken for
    // user choices, so siteChosen is not emitted for the list just given.
    m_sites = list;
    m_setting = true;
    siteBox->clear();
    for (const ObservingSite &site : list.sites)
        siteBox->addItem(site.name);
    siteBox->setCurrentIndex(list.current);
    m_setting = false;
    // While no night has been shown yet, the first list shows tonight at its current site; later
    // lists keep the night shown and only recompute.
    if (!m_night.isValid())
        showTonight();
    else
        recompute();
}

void NightWindow::setTarget(const std::optional<SkyTarget> &target, const QString &origin)
{
    m_target = target;
    m_origin = origin;
    if (target)
        targetLabel->setText(QStringLiteral("Target: %1, %2").arg(nighttext::targetCaption(*target), origin));
    else
        targetLabel->setText(QStringLiteral("No target: frame one in the image window, or choose one in Targets Tonight."));
    // Any change of target, including to none, rebuilds the plan, chart and figures.
    recompute();
}

void NightWindow::setMinimumAltitude(double degrees)
{
    // m_setting makes the box's valueChanged handler return early, so a value pushed in from
    // outside is not emitted back as minimumAltitudeChanged; the single recompute after it does
    // the work.
    m_setting = true;
    minimumBox->setValue(degrees);
    m_setting = false;
    recompute();
}

void NightWindow::showNight(QDate night)
{
    // An invalid date is ignored and leaves the shown night as it was.
    if (!night.isValid())
        return;
    // Example: Previous at 1900-01-01 asks for 1899-12-31, which clamps back to 1900-01-01, so the
    // date stays the same and the plan is only recomputed.
    night = std::clamp(night, FirstNight, LastNight);
    m_night = night;
    // Setting the editor under m_setting keeps its dateChanged handler from recomputing a second
    // time.
    m_setting = true;
    dateEdit->setDate(night);
    m_setting = false;
    recompute();
}

void NightWindow::showTonight()
{
    const std::optional<ObservingSite> here = site();
    const QDateTime now = m_clock();
    // Without a site there is no time zone to find local noon in, so the night is the date of now
    // in the computer's own time zone. With a site, tonight picks either the night beginning today
    // or the one in progress.
    showNight(here ? ::tonight(*here, now) : now.toLocalTime().date());
}

QString NightWindow::readoutAt(const QDateTime &utc) const
{
    // No plan (no site, or a night that could not be worked out) or an invalid instant gives empty
    // text, which the pointedAt handler shows as a space.
    if (!m_plan || !utc.isValid())
        return {};
    return nighttext::hover(*m_plan, m_target, utc);
}

void NightWindow::recompute()
{
    const std::optional<ObservingSite> here = site();
    // Without a site, or before any night is set, the window says why in place of a chart and
    // names the menu entry that adds sites.
    if (!here || !m_night.isValid()) {
        m_plan.reset();
        chart->setModel({});
        m_summary = {QStringLiteral("No observing site yet: add one in \"Observing Sites...\".")};
        summaryText->setText(m_summary.join(QLatin1Char('\n')));
        setWindowTitle(QStringLiteral("Night"));
        return;
    }
    // Only the minimum altitude comes from the window; stepSeconds keeps its default of 300.
    NightSettings settings;
    settings.minimumAltitudeDeg = minimumBox->value();
    try {
        // emplace destroys the old plan before constructing, so when the constructor throws,
        // m_plan is already empty; the reset below makes that explicit.
        m_plan.emplace(*here, m_night, settings);
    } catch (const KorvaneError &e) {
        // A site or night the sky cannot be worked out for: said in place
        // of the figures.
        m_plan.reset();
        chart->setModel({});
        m_summary = {e.message()};
        summaryText->setText(m_summary.first());
        return;
    }
    chart->setModel(makeNightChartModel(*m_plan, m_target, m_clock()));
    // m_summary keeps the lines for summaryLines(); the label shows them joined one per line.
    m_summary = nighttext::summary(*m_plan, m_target);
    summaryText->setText(m_summary.join(QLatin1Char('\n')));
    // The title names the site, the night in the user's short date format, and the site's time
    // zone id read as UTF-8.
    setWindowTitle(QStringLiteral("Night - %1, %2 (%3)")
                       .arg(here->name, QLocale().toString(m_night, QLocale::ShortFormat),
                            QString::fromUtf8(here->timeZoneId)));
}

void NightWindow::saveChart()
{
    // The dialog, the PNG encoding and the write all run inside guarded, which is handed the
    // KorvaneError thrown below.
    guarded([this] {
        FileDialogOptions options = fileTypeDialog(QStringLiteral("Save Chart"), QStringLiteral("png"),
                                                   QStringLiteral("PNG Pictures (*.png)"));
        const std::optional<QString> file = dialogs().saveFile(options);
        if (!file)
            return;
        // The picture is encoded into memory first, so an encoding failure is reported before any
        // file is touched, and writeFileAtomically gets the whole content at once.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // grab renders the chart widget as it stands on screen, at its current size.
        if (!chart->grab().toImage().save(&buffer, "PNG"))
            throw KorvaneError(QStringLiteral("The chart could not be made into a PNG picture."));
        writeFileAtomically(*file, bytes);
    });
}
