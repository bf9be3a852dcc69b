#include "moonpagecontroller.h"

#include "download.h"
#include "dialogs.h"
#include "guarded.h"
#include "korvaneerror.h"
#include "moon.h"

#include <QDir>

namespace {

// Where the high-resolution picture is downloaded when no picture cache
// keeps it.
const char HighResolutionFile[] = "tmp.tif";

} // namespace

MoonPageController::MoonPageController(QWidget *sheet, PictureSink &sink, QObject *parent)
    : QObject(parent)
    , m_sink(sink)
{
    m_page.setupUi(sheet);
    connect(m_page.Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
}

void MoonPageController::FormCreate(const QDateTime &now)
{
    m_page.DateTimePicker1->setDateTime(utcPickerValue(now));
}

void MoonPageController::Button6Click()
{
    // An error in the reply ends the click in the error box, before the
    // picture is described again.
    guarded([this] {
        QString text;
        bool ok = false;
        LoadMoonImage(DialAMoonUrl(m_page.DateTimePicker1->dateTime()), text, ok);
        m_sink.refreshPictureView(false);
    });
}

void MoonPageController::LoadMoonImage(const QString &url, QString &text, bool &ok)
{
    text.clear();
    // The Moon's data for the hour asked: real-time, as "now" is what the
    // page asks for by default.
    QString replyNote;
    ok = DownloadText(throughCache(textRequest(url, BodyKind::MoonReply), Freshness::RealTime), text, &replyNote);

    const MoonPicture choice = ChooseMoonPicture(m_page.RadioButton1->isChecked(), m_page.CheckBox4->isChecked());
    MoonReply reply;
    try {
        reply = ParseMoonReply(text, choice);
    } catch (const MoonReplyNotJson &notJson) {
        dialogs().message(notJson.message());
        return;
    }

    const double scale = MoonPictureScale(choice);
    const InfoLines info = MoonInfoLines(reply);
    m_sink.describeComingPicture(scale, info);

    QImage picture;
    QString pictureNote;
    if (IsHighResolution(choice)) {
        const QString path = QDir::current().filePath(QLatin1String(HighResolutionFile));
        // Into "tmp.tif" without a cache (it stays there), held in memory and
        // kept in the cache with one; a body that is no TIFF raises.
        FetchRequest tiff = throughCache(pictureRequest(reply.pictureUrl, PictureFormat::Tiff), Freshness::Lasting);
        tiff.file = path;
        tiff.onFailure.wording = FailureWording::DownloadingFile;
        tiff.onUndecodable = FailureTelling{FailureReport::Raise, FailureWording::LoadingImage};
        ok = DownloadPicture(tiff, picture, &pictureNote);
        if (!ok)
            dialogs().message(QStringLiteral("Error downloading image from server"));
    } else {
        ok = DownloadPicture(throughCache(pictureRequest(reply.pictureUrl), Freshness::Lasting), picture, &pictureNote);
    }
    if (ok) {
        // The Moon picture has no sky coordinates; its view keeps its place.
        SourcePicture shown;
        shown.picture = picture;
        shown.scaleArcsecPerPixel = scale;
        shown.sky = SourcePicture::Sky::None;
        shown.info = info;
        shown.fitView = false;
        // The picture is as old as the data that named it, when that is older.
        shown.cacheNote = replyNote.isEmpty() ? pictureNote : replyNote;
        shown.origin = PictureSource::DialAMoon;
        shown.request = reply.pictureUrl;
        m_sink.showSourcePicture(shown);
    }
    m_sink.refreshPictureView(false);
}
