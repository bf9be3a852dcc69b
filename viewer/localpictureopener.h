#pragma once

#include "infolines.h"
#include "picturesink.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FitsImageFile;
struct LocalPicture;
struct ReadProgress;
class QAction;
class QActionGroup;
class QMenu;
class QWidget;

// The user's own pictures in the image window: "Open Picture..." (also
// Ctrl+O on the window), "Picture Scale..." for a picture without sky
// coordinates, and the display stretch of a FITS picture, all on the
// picture's popup menu. Pictures go to the window as every source's do,
// through PictureSink; the window tells it when another source's picture
// replaces the one it showed, and its items then stand aside.
//
// A file is read on a worker thread while the window keeps painting and
// answering: when it takes longer than a moment, an application-modal
// progress box shows how far the reading has come and offers Cancel, which
// leaves the picture shown as it was.
class LocalPictureOpener : public QObject
{
    Q_OBJECT

public:
    // What the window does for it beyond PictureSink. Why a file's sky
    // coordinates were not used is said in a box when it opens, and kept
    // in the status bar while its picture is shown.
    struct WindowHooks
    {
        // The status bar's note (why a file's sky coordinates were not
        // used), written after the picture is shown.
        std::function<void(const QString &)> showNote;
        // The picture shown replaced by one of the same size, the view,
        // the scale and the sky left as they are (a new stretch).
        // `reduced`: its reduced copies (reducedcopies.h), made on the worker.
        std::function<void(const QImage &, const std::vector<QImage> &reduced)> replacePixels;
    };

    // The items go at the end of `menu`; the key works anywhere in `window`.
    LocalPictureOpener(QWidget *window, QMenu *menu, PictureSink &sink, WindowHooks hooks, QObject *parent = nullptr);
    ~LocalPictureOpener() override;

    // "Open Picture...": the file dialog, then openPicture.
    void OpenPicture1Click();
    // Shows the picture of `path`; a file that cannot be read is reported
    // and the picture shown stays.
    void openPicture(const QString &path);
    // "Picture Scale...": arc-seconds per pixel for the picture shown, 0 for
    // none. Later pictures without sky coordinates take it too, as they
    // mostly come from the same camera and telescope.
    void PictureScale1Click();
    // "Automatic Stretch" / "Linear Stretch": the FITS picture shown again,
    // stretched the other way, the view as it is.
    void StretchClick();

    // Another source's picture is shown now.
    void pictureReplaced();

    // Stops the reading under way (the progress box's Cancel): nothing
    // changes.
    void cancelReading();
    bool isReading() const { return m_reading != nullptr; }
    // How long a reading runs before the progress box shows (the window
    // waits that long without answering).
    void setQuietWait(int milliseconds) { m_quietWaitMs = milliseconds; }

    QAction *OpenPicture1 = nullptr;
    QAction *PictureScale1 = nullptr;
    QAction *AutomaticStretch1 = nullptr;
    QAction *LinearStretch1 = nullptr;

    // The picture this shows, as long as it is the window's.
    struct Shown
    {
        SourcePicture picture;
        std::shared_ptr<const LocalPicture> file; // what was read, the FITS file kept open
        bool hasSkyCoordinates = false;
        QString skyNote; // why the file's sky coordinates were not used
        QString note;    // the status bar's note: skyNote, and what else there is to say
    };
    // While the window tries another picture that it may take back (a
    // framing plan's), it holds what this showed; restore() makes it this
    // picture's again, with its items (null: none of this).
    std::shared_ptr<const Shown> held() const;
    void restore(const std::shared_ptr<const Shown> &held);

signals:
    // A file's reading has begun on the worker (the progress box may follow).
    void readingStarted();
    // The picture of `path` (absolute) is shown now: an open, not a new
    // stretch of the picture shown.
    void pictureOpened(const QString &path);

private:
    // `read` on a worker thread, with the progress box when it lasts;
    // nullopt when the user cancelled. Its errors are raised here.
    std::optional<LocalPicture> readWithProgress(const QString &fileName,
                                                 const std::function<LocalPicture(ReadProgress *)> &read);
    Shown shownOf(LocalPicture picture, const QString &extraNote = {});
    void show(const Shown &shown);
    void updateItems();

    PictureSink &m_sink;
    WindowHooks m_hooks;
    QActionGroup *m_stretchGroup = nullptr;
    std::unique_ptr<Shown> m_shown;
    double m_typedScale = 0;
    QString m_lastFolder;
    QWidget *m_window = nullptr;
    std::shared_ptr<ReadProgress> m_reading; // the reading under way, if any
    int m_quietWaitMs = 50;
};
