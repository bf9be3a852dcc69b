#include "updatewindow.h"

#include "captionfit.h"

#include "dialogs.h"
#include "download.h"
#include "guarded.h"
#include "infowindowlook.h"
#include "korvaneerror.h"
#include "releasedigest.h"
#include "richtextview.h"
#include "updateserver.h"
#include "versioncheck.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The dark "Carbon" look: black window, red captions, yellow version lines.
const char *const CarbonStyle = R"(
TKorvaneUpdate { background-color: black; }
QLabel#Label1, QLabel#Label2 { color: red; background: transparent; }
QLineEdit { color: yellow; background-color: black; border: none; }
QPushButton {
    color: #e6e6e6; background-color: #3a3a3a;
    border: 1px solid #5c5c5c; border-radius: 3px;
}
QPushButton:hover { background-color: #4a4a4a; }
QPushButton:pressed { background-color: #2a2a2a; }
QPushButton:disabled { color: #808080; background-color: #2b2b2b; border-color: #404040; }
QTextBrowser { color: #e6e6e6; background-color: #1e1e1e; border: 1px solid #404040; }
)";

} // namespace

void WordWrapButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(3, 2, -3, -2);
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, option.palette, isEnabled(), text(),
                         QPalette::ButtonText);
}

TKorvaneUpdate::TKorvaneUpdate(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("KorvaneUpdate");
    // The fixed black dialog frame of the information windows, then the
    // update window's own colours.
    applyInfoWindowLook(*this, "Update & What's New", 769, 516);
    setStyleSheet(CarbonStyle);

    Label1 = new QLabel("You are Running", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 18, 180, 22);
    Label2 = new QLabel("Latest Version Available", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(16, 56, 180, 22);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(200, 18, 420, 22);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit2->setGeometry(200, 56, 420, 22);

    for (QLineEdit *edit : {Edit1, Edit2}) {
        edit->setReadOnly(true);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        // Read-only, but Tab reaches them so a screen reader reads them.
        edit->setFocusPolicy(Qt::TabFocus);
    }
    Edit1->setAccessibleName("Running version, result");
    Edit2->setAccessibleName("Latest version available, result");

    // Before the first check has completed the button offers nothing.
    Button1 = new WordWrapButton("Download Latest Version", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(645, 15, 116, 65);
    Button1->setProperty(captionfit::WordWrapProperty, true);
    Button1->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, &TKorvaneUpdate::Button1Click);

    RichEdit1 = new RichTextView(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setAccessibleName("What's new text");
    RichEdit1->setGeometry(8, 96, 753, 412);
    RichEdit1->setLinkColour(InfoLinkColour);
    RichEdit1->showPlainText("What's new in this release: no text available.");
    // Read now (a missing file is reported at start), laid out when the
    // window is first shown.
    guarded([this] { RichEdit1->loadFileWhenShown("korvaneu.rtk"); });
}

bool TKorvaneUpdate::event(QEvent *event)
{
    // The window itself is styled first, then its controls: given here,
    // their font is in place before they are styled, as it would be if it
    // were given when they are made. Given then, it loaded a font at every
    // start for a window most sessions never open.
    if (event->type() == QEvent::Polish) {
        QFont lineFont = font();
        lineFont.setPixelSize(15);
        for (QWidget *line : std::initializer_list<QWidget *>{Label1, Label2, Edit1, Edit2})
            line->setFont(lineFont);
    }
    return QDialog::event(event);
}

void TKorvaneUpdate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system (a restored window);
    // an opening by the program is not spontaneous. The check runs once the
    // window is on screen, so it paints while v.txt is on its way.
    if (!event->spontaneous())
        QMetaObject::invokeMethod(this, &TKorvaneUpdate::FormActivate, Qt::QueuedConnection);
}

void TKorvaneUpdate::FormActivate()
{
    Edit1->setText(runningVersionLine());

    QString text;
    if (!DownloadText(updateServerUrl(UpdateServerScheme::Http, QStringLiteral("v.txt")), text,
                      BodyKind::VersionFile)) {
        Edit2->setText("Unable to connect to get New Version Info");
        Button1->setText("Internet Connection Fault");
        Button1->setEnabled(false);
        return;
    }

    AnnouncedVersion announced;
    try {
        announced = announcedVersion(text);
    } catch (const KorvaneError &error) {
        // The window keeps the state of the previous check.
        dialogs().error(error.message());
        return;
    }
    Edit2->setText(announced.line);
    ReleaseArchiveName = announced.releaseArchiveName;

    const bool newer = isNewerRelease(Edit2->text(), Edit1->text());
    Button1->setText(newer ? "Download Latest Version" : "Latest Version Already Installed");
    Button1->setEnabled(newer);
}

void TKorvaneUpdate::Button1Click()
{
    const std::optional<QString> folder = dialogs().browseFolder("Select a directory", "");
    if (!folder || folder->isEmpty()) {
        dialogs().message("Path not Valid");
        return;
    }
    // The archive is only saved into the chosen folder; nothing opens or runs
    // it. A server that publishes its digest gets it checked before the
    // archive takes its name in the folder; a mismatch keeps nothing, and
    // the user's own copy of that name stays as it was.
    DigestCheck digest;
    digest.algorithm = QCryptographicHash::Sha256;
    digest.accept = [this](const QByteArray &sha256) {
        const QString digestUrl = updateServerUrl(UpdateServerScheme::Https, ReleaseArchiveName + ".sha256");
        return CheckReleaseArchive(digestUrl, ReleaseArchiveName, sha256) != ArchiveCheck::Failed;
    };
    const bool saved = DownloadFile(updateServerUrl(UpdateServerScheme::Http, ReleaseArchiveName), *folder,
                                    ReleaseArchiveName, digest);
    if (saved)
        dialogs().message("New version Downloaded\r\n       Enjoy !!");
    else
        dialogs().message("Some problem Occurred when trying to Download new Version.");
}
