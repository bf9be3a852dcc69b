/*
 * Runs plate solving for the image window and reports the outcome. The constructor adds three menu
 * items and a non-modal busy box, and wires the solver's stage and finished signals to them; the
 * window is reached only through the hooks. A click starts the solver on the shown picture, with
 * the guessed hints first when there are any. A guessed run that finds nothing gets one more run
 * with the sure hints, in the time left. A solution is used only if the picture's cache key is
 * unchanged, and its header cards can be saved only while the window still shows the very mapping
 * the solve produced.
 */
#include "picturesolving.h"

#include "dialogs.h"
#include "guarded.h"
#include "platesolver.h"
#include "savefile.h"
#include "solvefield.h"
#include "settings.h"
#include "wcsskymapping.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QWidget>

#include <cmath>

namespace {

// A time limit that is not a positive whole number leaves the setup's own default in place.
solvefield::SolverSetup setupFromSettings()
{
    solvefield::SolverSetup setup;
    setup.program = settings().solverProgram.trimmed();
    setup.indexFolder = settings().solverIndexFolder.trimmed();
    bool ok = false;
    const int limit = settings().solverTimeLimitSeconds.trimmed().toInt(&ok);
    if (ok && limit > 0)
        setup.timeLimitSeconds = limit;
    return setup;
}

// The position angle of the picture's up direction, from north through
// east, 0 to 360; north's direction on the screen is `north` (counter-
// clockwise from up). On a mirrored picture east is clockwise of north.
double upPositionAngle(double north, bool mirrored)
{
    // Example: north at 30° counter-clockwise of up gives 330 unmirrored and 30 mirrored; values a
    // hair below a full turn come back as 0.
    double angle = std::fmod(mirrored ? north : -north, 360.0);
    if (angle < 0)
        angle += 360;
    return angle >= 359.995 ? 0 : angle;
}

QString sexagesimalRa(double raDeg)
{
    // Works in tenths of a second of time: 83.8221° is 5.58814 h, or 20117.3 s, and shows as 05h
    // 35m 17.3s; the % 24 turns a full 360° back to 00h.
    const double totalSeconds = std::round(raDeg / 15 * 36000) / 10;
    const int h = int(totalSeconds / 3600) % 24;
    const int m = int(std::fmod(totalSeconds, 3600) / 60);
    const double s = std::fmod(totalSeconds, 60);
    // The seconds use the locale's decimal mark and are padded to four characters, so 7.3 shows as
    // 07.3.
    return QStringLiteral("%1h %2m %3s").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'))
        .arg(QLocale().toString(s, 'f', 1).rightJustified(4, QLatin1Char('0')));
}

QString sexagesimalDec(double decDeg)
{
    // Rounds the magnitude to whole arcseconds and adds the sign separately: -5.391° is 19408
    // arcseconds and shows as -05° 23' 28".
    const double total = std::round(std::fabs(decDeg) * 3600);
    const int d = int(total / 3600);
    const int m = int(std::fmod(total, 3600) / 60);
    const int s = int(std::fmod(total, 60));
    return QStringLiteral("%1%2\u00b0 %3' %4\"").arg(decDeg < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(d, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace

PictureSolving::PictureSolving(QWidget *window, QMenu *menu, WindowHooks hooks, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_hooks(std::move(hooks))
    , m_solver(new PlateSolver(this))
    , m_setup(std::make_unique<solvefield::SolverSetup>(setupFromSettings()))
{
    menu->addSeparator();
    SolvePicture1 = menu->addAction(QStringLiteral("Solv&e Picture..."));
    SolvePicture1->setObjectName(QStringLiteral("SolvePicture1"));
    SolvePicture1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    SolvePicture1->setShortcutContext(Qt::WindowShortcut);
    // Added to the window as well, so Ctrl+L works anywhere in that window while the menu is
    // closed.
    window->addAction(SolvePicture1);
    UsePictureAngle1 = menu->addAction(QStringLiteral("&Use Picture's Angle"));
    UsePictureAngle1->setObjectName(QStringLiteral("UsePictureAngle1"));
    SaveSkyCoordinates1 = menu->addAction(QStringLiteral("Save Sky Coor&dinates..."));
    SaveSkyCoordinates1->setObjectName(QStringLiteral("SaveSkyCoordinates1"));
    connect(SolvePicture1, &QAction::triggered, this, [this] { SolvePicture1Click(); });
    connect(UsePictureAngle1, &QAction::triggered, this, [this] { UsePictureAngle1Click(); });
    connect(SaveSkyCoordinates1, &QAction::triggered, this, [this] { SaveSkyCoordinates1Click(); });
    // The texts and states are refreshed each time the menu opens, since the picture or its
    // mapping may have changed since the last refresh.
    connect(menu, &QMenu::aboutToShow, this, [this] { updateItems(); });

    m_progress = new QProgressDialog(window);
    m_progress->setObjectName(QStringLiteral("SolveProgress"));
    m_progress->setWindowTitle(QStringLiteral("Solve Picture"));
    // An equal minimum and maximum of 0 makes a busy indicator; with auto close and auto reset
    // off, the box stays up until it is hidden here.
    m_progress->setRange(0, 0);
    m_progress->setWindowModality(Qt::NonModal);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    // Reset and hide keep the box off the screen until a solve starts.
    m_progress->reset();
    m_progress->hide();
    connect(m_progress, &QProgressDialog::canceled, this, [this] { cancelSolve(); });
    connect(m_solver, &PlateSolver::stageChanged, this, [this](const QString &stage) {
        m_progress->setLabelText(stage);
    });
    connect(m_solver, &PlateSolver::finished, this, [this](const PlateSolver::Result &result) {
        // A guessed run that found nothing may start the run with the sure hints alone; in that
        // case the box stays up and this end is not reported.
        if (result.outcome == PlateSolver::Outcome::NotSolved && solveAfterGuess())
            return;
        m_afterGuess.reset();
        m_progress->hide();
        guarded([this, &result] {
            if (result.outcome != PlateSolver::Outcome::Solved) {
                if (m_hooks.showStatus)
                    m_hooks.showStatus(result.message);
                // A cancel is only put in the status line; other failures also get a message box.
                if (result.outcome != PlateSolver::Outcome::Cancelled)
                    dialogs().message(result.message);
                return;
            }
            const QImage picture = m_hooks.picture();
            // The cache key was taken when the solve started; different pixels mean the solution
            // may not describe the picture now shown.
            if (picture.cacheKey() != m_solvedPictureKey) {
                // Another picture (or other pixels) came while it ran.
                const QString changed = QStringLiteral("The picture shown changed while it was being solved: the solution "
                                                       "was not used.");
                if (m_hooks.showStatus)
                    m_hooks.showStatus(changed);
                dialogs().message(changed);
                return;
            }
            const auto mapping = std::make_shared<WcsSkyMapping>(result.wcs);
            const double scale = result.wcs.scaleArcsecPerPixel();
            m_hooks.takeSky(mapping, scale);
            // The cards, the size and the mapping are kept together, so solutionCardsShown() and
            // Save Sky Coordinates can tell whether the shown mapping is still this solve's.
            m_cards = result.cards;
            m_cardsSize = picture.size();
            m_solvedMapping = mapping;
            const SkyPoint centre = result.wcs.centre();
            const bool mirrored = !result.wcs.eastIsCounterClockwise();
            const double upPa = solvefield::upPositionAngleDeg(result.wcs);
            const QLocale locale;
            // The field is in arcminutes: 3000 pixels at 1.2"/pixel are 3600", shown as 60.0'.
            const QString field = QStringLiteral("%1' x %2'")
                                      .arg(locale.toString(picture.width() * scale / 60, 'f', 1),
                                           locale.toString(picture.height() * scale / 60, 'f', 1));
            const QString status = QStringLiteral("Solved: %1 %2, %3\"/px, up %4\u00b0%5")
                                       .arg(sexagesimalRa(centre.raDeg), sexagesimalDec(centre.decDeg),
                                            locale.toString(scale, 'f', 3), locale.toString(upPa, 'f', 1),
                                            mirrored ? QStringLiteral(", mirrored") : QString());
            if (m_hooks.showStatus)
                m_hooks.showStatus(status);
            dialogs().message(QStringLiteral("The picture is solved.\n\nCentre: RA %1, Dec %2\nScale: %3\"/pixel\n"
                                             "Field: %4\nUp direction: position angle %5\u00b0\nMirrored: %6")
                                  .arg(sexagesimalRa(centre.raDeg), sexagesimalDec(centre.decDeg),
                                       locale.toString(scale, 'f', 3), field, locale.toString(upPa, 'f', 1),
                                       mirrored ? QStringLiteral("yes") : QStringLiteral("no")));
        });
        // Refreshed after any outcome so the Solve item is enabled again; solveEnded follows every
        // run that is not replaced by a second run.
        updateItems();
        emit solveEnded();
    });
    updateItems();
}

PictureSolving::~PictureSolving() = default;

void PictureSolving::setSetup(const solvefield::SolverSetup &setup)
{
    *m_setup = setup;
    // The Solve item's text depends on the setup's availability problem.
    updateItems();
}

const solvefield::SolverSetup &PictureSolving::setup() const
{
    return *m_setup;
}

QByteArray PictureSolving::solutionCardsShown() const
{
    const auto mapping = m_hooks.mapping ? m_hooks.mapping() : nullptr;
    // Compared by pointer: only the very mapping object this class produced or adopted counts, not
    // an equal one from elsewhere.
    return mapping && mapping == m_solvedMapping ? m_cards : QByteArray();
}

void PictureSolving::adoptSolution(std::shared_ptr<const SkyMapping> mapping, const QByteArray &cards, QSize picture)
{
    m_solvedMapping = std::move(mapping);
    m_cards = cards;
    m_cardsSize = picture;
    updateItems();
}

bool PictureSolving::isSolving() const
{
    return m_solver->isRunning();
}

void PictureSolving::updateItems()
{
    const QString problem = solvefield::availabilityProblem(*m_setup);
    // With a problem, the item names the install command; it stays enabled, so a click shows the
    // problem itself.
    SolvePicture1->setText(problem.isEmpty() ? QStringLiteral("Solv&e Picture...")
                                             : QStringLiteral("Solve Picture (install: %1)")
                                                   .arg(QString::fromLatin1(solvefield::InstallCommand)));
    SolvePicture1->setEnabled(!m_solver->isRunning());
    const auto mapping = m_hooks.mapping ? m_hooks.mapping() : nullptr;
    UsePictureAngle1->setEnabled(bool(mapping));
    // Any mapping gives an angle, but only this class's solution has cards to save.
    SaveSkyCoordinates1->setEnabled(mapping && mapping == m_solvedMapping);
}

void PictureSolving::SolvePicture1Click()
{
    guarded([this] {
        if (m_solver->isRunning())
            return;
        const QString problem = solvefield::availabilityProblem(*m_setup);
        if (!problem.isEmpty()) {
            dialogs().message(problem);
            return;
        }
        const QImage picture = m_hooks.picture();
        const Hints hints = m_hooks.hints();
        m_afterGuess.reset();
        // Remembering the sure hints marks that a second run is due if the guessed one finds
        // nothing; without a guess, the first run uses the sure hints.
        if (hints.guessed)
            m_afterGuess = hints.sure;
        // solveAfterGuess and the finished handler check the start time and the cache key later.
        m_startedMs = QDateTime::currentMSecsSinceEpoch();
        m_solvedPictureKey = picture.cacheKey();
        m_progress->setLabelText(QStringLiteral("Preparing the picture..."));
        m_progress->show();
        m_solver->start(picture, hints.guessed.value_or(hints.sure), *m_setup);
        updateItems();
    });
}

bool PictureSolving::solveAfterGuess()
{
    if (!m_afterGuess)
        return false;
    // Taken and cleared at once, so a solve gets at most one second run.
    const solvefield::SolveHints sure = *std::exchange(m_afterGuess, std::nullopt);
    // The second solve has what is left of the time limit, if enough is
    // left for the solver to start at all.
    const qint64 usedSeconds = (QDateTime::currentMSecsSinceEpoch() - m_startedMs) / 1000;
    solvefield::SolverSetup rest = *m_setup;
    // Used time is counted in whole, truncated seconds. With a 60-second limit and 40 seconds
    // used, the second run gets 20; with 57 used it would get 3, which is below the minimum, so no
    // second run starts.
    rest.timeLimitSeconds = int(m_setup->timeLimitSeconds - usedSeconds);
    if (rest.timeLimitSeconds < MinimumSecondSolveSeconds || m_hooks.picture().cacheKey() != m_solvedPictureKey)
        return false;
    m_progress->setLabelText(QStringLiteral("Not found near the guess: searching without it..."));
    // Returns whether the solver started; false lets the finished handler report the first run's
    // result.
    return m_solver->start(m_hooks.picture(), sure, rest);
}

void PictureSolving::cancelSolve()
{
    m_solver->cancel();
}

void PictureSolving::UsePictureAngle1Click()
{
    guarded([this] {
        const auto mapping = m_hooks.mapping ? m_hooks.mapping() : nullptr;
        if (!mapping) {
            dialogs().message(QStringLiteral("The picture shown has no sky coordinates."));
            return;
        }
        const QImage picture = m_hooks.picture();
        const QPointF middle(picture.width() / 2.0, picture.height() / 2.0);
        // The angle is measured at the picture's middle pixel and stands for the whole picture.
        const auto north = mapping->northAngleDeg(middle);
        if (!north) {
            dialogs().message(QStringLiteral("The picture's centre is at a pole: its up direction has no position angle."));
            return;
        }
        // East's side of north at the middle says whether the picture is mirrored.
        const auto here = mapping->pixelToSky(middle);
        bool mirrored = false;
        if (here) {
            const double step = 1.0 / 3600;
            // This is one arcsecond east on the sky: the RA step grows by 1/cos(Dec), and the
            // floor of 1e-6 keeps it finite at a pole.
            const auto east = mapping->skyToPixel({here->raDeg + step / std::max(1e-6, std::cos(here->decDeg * M_PI / 180)), here->decDeg});
            if (east) {
                const QPointF d = *east - middle;
                // The angle of east, counter-clockwise from up, with the screen's y pointing down:
                // a pixel straight up gives 0 and one straight left gives 90.
                const double eastAngle = std::atan2(-d.x(), -d.y()) * 180 / M_PI;
                // East clockwise of north, shown by a negative sine of their difference, means
                // mirrored; if either conversion fails, the picture counts as unmirrored.
                mirrored = std::sin((eastAngle - *north) * M_PI / 180) < 0;
            }
        }
        // Rounded to a tenth of a degree before the window takes it.
        m_hooks.setCameraAngle(std::round(upPositionAngle(*north, mirrored) * 10) / 10);
    });
}

void PictureSolving::SaveSkyCoordinates1Click()
{
    guarded([this] {
        const auto mapping = m_hooks.mapping ? m_hooks.mapping() : nullptr;
        // The shown mapping must be this class's own solution with cards; a mapping from elsewhere
        // has nothing to write.
        if (!mapping || mapping != m_solvedMapping || m_cards.isEmpty()) {
            dialogs().message(QStringLiteral("Only a picture solved here has sky coordinates to save."));
            return;
        }
        const QString source = m_hooks.pictureFile ? m_hooks.pictureFile() : QString();
        const QFileInfo sourceInfo(source);
        FileDialogOptions options = fileTypeDialog(QStringLiteral("Save Sky Coordinates"), QStringLiteral("wcs"),
                                                   QStringLiteral("World Coordinates (*.wcs)"));
        options.confirmOverwrite = true;
        if (!source.isEmpty())
            options.initialFolder = sourceInfo.absolutePath();
        const std::optional<QString> chosen = dialogs().saveFile(options);
        if (!chosen)
            return;
        // Whatever name was chosen, the header goes into a .wcs file beside
        // it: a picture file, the user's own above all, is never written.
        QFileInfo target(*chosen);
        QString path = *chosen;
        if (target.suffix().compare(QLatin1String("wcs"), Qt::CaseInsensitive) != 0)
            path = target.dir().filePath(target.completeBaseName() + QStringLiteral(".wcs"));
        // Checked after the name has been forced to .wcs, by comparing absolute paths.
        if (!source.isEmpty() && QFileInfo(path).absoluteFilePath() == sourceInfo.absoluteFilePath()) {
            dialogs().message(QStringLiteral("The picture's own file is never written: choose another name."));
            return;
        }
        writeFileAtomically(path, solvefield::headerFile(m_cards));
        if (m_hooks.showStatus)
            m_hooks.showStatus(QStringLiteral("Sky coordinates saved in %1").arg(QFileInfo(path).fileName()));
    });
}
