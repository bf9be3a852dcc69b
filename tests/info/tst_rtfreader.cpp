/*
 * Checks the RTF reader by passing byte strings through textdocument::readDocument into a fresh
 * QTextDocument and reading the result back with three helpers: blocks flattens the paragraphs to
 * one string, formatOf takes the character format at a piece of text, and anchors collects the
 * links. Data-driven slots pair short inputs with the expected text, formats or links, covering
 * escapes, Unicode fallbacks, skipped destinations, malformed input, and non-RTF input in
 * Windows-1252, UTF-8 and UTF-16. The last slots load the data files from the source tree, check
 * that they parse with no stray control words, and check that the credits name every picture in
 * the picture catalogue.
 */
#include "rtfreader.h"
#include "textdocument.h"

#include <QColor>
#include <QFile>
#include <QStringEncoder>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The blocks of the document joined by '|'; line breaks stay U+2028.
QString blocks(const QTextDocument &document)
{
    QStringList texts;
    // QTextDocument always has at least one block, so an empty document yields an empty string
    // rather than nothing.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts << block.text();
    // A final \par leaves an empty last block, which shows as a trailing '|', as in "Visible|" or
    // "centre|left|right|".
    return texts.join(u'|');
}

// The format of the first character of the first occurrence of the text.
QTextCharFormat formatOf(const QTextDocument &document, const QString &text)
{
    // toPlainText keeps one character per document position, with block breaks as '\n', so the
    // index found here is also a cursor position.
    const int at = static_cast<int>(document.toPlainText().indexOf(text));
    // A text that is not found gives a default, empty format, so every format column then reads as
    // unset.
    if (at < 0)
        return {};
    // QTextCursor takes a non-const document; this cursor only reads the format and changes
    // nothing.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(at + 1); // the format left of the cursor: the character at 'at'
    return cursor.charFormat();
}

// Every link of the document as "text -> href", neighbouring fragments of
// one link joined.
QStringList anchors(const QTextDocument &document)
{
    QStringList result;
    QString text, href;
    // Emits the pending link, if there is one, and resets the text and href; it runs whenever the
    // href changes and at every block end, so a link never spans two blocks.
    const auto close = [&] {
        if (!href.isEmpty())
            result << text + QStringLiteral(" -> ") + href;
        text.clear();
        href.clear();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // A fragment that is not an anchor counts as an empty href, which ends any link in
            // progress.
            const QString fragmentHref = format.isAnchor() ? format.anchorHref() : QString();
            // Fragments with the same href that differ only in format, such as "the " and "site"
            // under one link, do not close and are joined into "the site -> href".
            if (fragmentHref != href)
                close();
            if (!fragmentHref.isEmpty()) {
                href = fragmentHref;
                text += it.fragment().text();
            }
        }
        // Closes a link that runs to the end of its block.
        close();
    }
    return result;
}

// The caller owns the returned document; every test wraps it in std::unique_ptr. The text rows
// show that plain text is accepted as well as RTF.
QTextDocument *read(const QByteArray &bytes)
{
    auto *document = new QTextDocument;
    textdocument::readDocument(bytes, *document);
    return document;
}

} // namespace

// For each slot with a matching _data slot, Qt Test fills a table and then runs that slot once per
// row.
class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void characterFormats_data();
    void characterFormats();
    void text_data();
    void text();
    void links_data();
    void links();
    void paragraphAlignment();
    void shippedTexts_data();
    void shippedTexts();
    void creditsNameEveryCataloguePicture();
};

void TestRtfReader::characterFormats_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<qreal>("points"); // 0: the view's own size
    QTest::addColumn<QColor>("colour"); // invalid: the view's own colour
    QTest::addColumn<QString>("family"); // empty: the view's own font

    // Adds one row per call; probe and family are read as UTF-8.
    const auto row = [](const char *tag, const QByteArray &rtf, const char *probe, bool bold, bool italic,
                         bool underline, qreal points, const QColor &colour, const char *family) {
        QTest::newRow(tag) << rtf << QString::fromUtf8(probe) << bold << italic << underline << points << colour
                           << QString::fromUtf8(family);
    };
    // Font and colour tables shared by several rows. Colour entry 0 is the empty one before the
    // first ';', so \cf1 is (255,0,0) and \cf2 is (0,128,255); \f0 is Arial and \f1 is Times New
    // Roman.
    const QByteArray tables = "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}}"
                              "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}";
    row("bold in a group", "{\\rtf1 a {\\b strong} c}", "strong", true, false, false, 0.0, QColor(), "");
    // The closing brace must restore the bold state that was in force before the group.
    row("group end restores", "{\\rtf1 {\\b a}after}", "after", false, false, false, 0.0, QColor(), "");
    row("b0 ends bold", "{\\rtf1 \\b x\\b0 thin}", "thin", false, false, false, 0.0, QColor(), "");
    row("italic and underline", "{\\rtf1 {\\i\\ul both}}", "both", false, true, true, 0.0, QColor(), "");
    row("ulnone", "{\\rtf1 \\ul a\\ulnone gone}", "gone", false, false, false, 0.0, QColor(), "");
    // \fs counts half-points: 36 / 2 = 18 points.
    row("size in half-points", "{\\rtf1 {\\fs36 big}}", "big", false, false, false, 18.0, QColor(), "");
    row("colour from table", QByteArray("{\\rtf1") + tables + "{\\cf2 sky}}", "sky", false, false, false, 0.0, QColor(0, 128, 255), "");
    // \cf0 picks the empty first table entry, so no foreground brush is set and the row expects an
    // invalid colour.
    row("cf0 is the view's colour", QByteArray("{\\rtf1") + tables + "\\cf1 r\\cf0 auto}", "auto", false, false, false, 0.0, QColor(), "");
    row("font from table", QByteArray("{\\rtf1") + tables + "{\\f1 serif}}", "serif", false, false, false, 0.0, QColor(), "Times New Roman");
    // \plain must drop the bold, italic, underline, size (\fs40 would be 20 points) and colour set
    // before it.
    row("plain resets all", QByteArray("{\\rtf1") + tables + "\\b\\i\\ul\\fs40\\cf1 x\\plain y}", "y", false, false, false, 0.0, QColor(), "");
    row("all at once", QByteArray("{\\rtf1") + tables + "\\f0\\b\\i\\fs20\\cf1 every}", "every", true, true, false, 10.0, QColor(255, 0, 0), "Arial");
}

void TestRtfReader::characterFormats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, probe);
    std::unique_ptr<QTextDocument> document(read(rtf));
    // Checks that the probe came through as text before its format is checked, so a lost probe is
    // reported with the whole text rather than as a format mismatch.
    QVERIFY2(document->toPlainText().contains(probe), qPrintable(document->toPlainText()));
    const QTextCharFormat format = formatOf(*document, probe);
    // Any weight other than QFont::Bold counts as not bold.
    QTEST(format.fontWeight() == QFont::Bold, "bold");
    QTEST(format.fontItalic(), "italic");
    QTEST(format.fontUnderline(), "underline");
    // An unset size reads as 0, matching the column's 0 for the view's own size, instead of Qt's
    // default point size.
    QTEST(format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 0.0, "points");
    QTEST(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(), "colour");
    const QStringList families = format.fontFamilies().toStringList();
    // Only the first family is compared; an empty list stands for the view's own font.
    QTEST(families.isEmpty() ? QString() : families.first(), "family");
}

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // blocks joined by '|'

    const QString euro = QStringLiteral("\u20AC");
    // Each \'xx byte decodes as Windows-1252: e9 is é, 80 the euro sign and 96 an en dash.
    QTest::newRow("hex bytes in Windows-1252") << QByteArray("{\\rtf1 caf\\'e9 \\'80\\'96}") << QStringLiteral("caf\u00E9 \u20AC\u2013");
    QTest::newRow("unicode, ? fallback skipped") << QByteArray("{\\rtf1 \\u8364?5}") << euro + "5";
    // The fallback can itself be a \' escape. Because \' always takes two hex digits, the space
    // after it is real text.
    QTest::newRow("unicode, hex fallback skipped") << QByteArray("{\\rtf1 \\u8364\\'80 x}") << euro + " x";
    QTest::newRow("uc2 skips two") << QByteArray("{\\rtf1 \\uc2\\u8364 xyz}") << euro + "z";
    QTest::newRow("uc0 skips none") << QByteArray("{\\rtf1 \\uc0\\u8364 xyz}") << euro + "xyz";
    // Negative values wrap by 65536: -10179 gives 0xD83D and -8704 gives 0xDE00, a surrogate pair
    // for U+1F600, and each '?' is its dropped fallback.
    QTest::newRow("negative unicode, surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?!}") << QStringLiteral("\U0001F600!");
    QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 a\\\\b\\{c\\}}") << QStringLiteral("a\\b{c}");
    // \par starts a new block, \line puts a U+2028 line separator inside the block, and \tab gives
    // a tab.
    QTest::newRow("par, line and tab") << QByteArray("{\\rtf1 a\\par b\\line c\\tab d}") << QStringLiteral("a|b\u2028c\td");
    // Raw CR LF in the file is not text, so "one" and "two" run together.
    QTest::newRow("file line ends are no text") << QByteArray("{\\rtf1 one\r\ntwo\\par\r\nthree}") << QStringLiteral("onetwo|three");
    // Font, colour, generator, info, stylesheet, unknown \* and picture groups all yield no text,
    // including the picture's hex data; only the empty block after the last \par follows.
    QTest::newRow("skipped destinations")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}{\\colortbl ;\\red1\\green2\\blue3;}"
                      "{\\*\\generator Riched20 10.0.19041;}{\\info{\\title Secret}{\\author Someone}}"
                      "{\\stylesheet{\\s0 Normal;}}{\\*\\unknowndest hidden}"
                      "Visible{\\pict\\pngblip\\picw10 89504e470d0a}\\par}")
        << QStringLiteral("Visible|");
    // A \* group nested inside a group that is already being skipped must end with its own brace
    // and not swallow the rest, so the \b and \i text after it still appears.
    QTest::newRow("\\* inside a skipped group ends there")
        << QByteArray("{\\rtf1 {\\pict{\\*\\picprop}\\wmetafile8 0100}\\b Shown\\par "
                      "{\\info{\\*\\company X}}\\i too}")
        << QStringLiteral("Shown|too");
    // As the expected text shows, \'4 before a brace gives nothing and leaves the '}' to close its
    // group, \'zz leaves "zz" as text, and \'} gives nothing.
    QTest::newRow("malformed hex leaves the brace") << QByteArray("{\\rtf1 a{\\b b\\'4}c\\'zz{\\'}d}")
                                                    << QStringLiteral("abczzd");
    // \bin4 takes the four bytes after its delimiting space, "}{}}", as data, so those braces are
    // not counted and the next '}' closes the blob group.
    QTest::newRow("binary data skipped") << QByteArray("{\\rtf1 a{\\*\\blob\\bin4 }{}}}b}") << QStringLiteral("ab");
    // Once the outer group closes, the rest of the input is ignored.
    QTest::newRow("text after the outer group ignored") << QByteArray("{\\rtf1 in}out") << QStringLiteral("in");
    // Input without the RTF opening and without a BOM is read as Windows-1252, and each line
    // ending starts a new block.
    QTest::newRow("plain text, Windows-1252") << QByteArray("caf\xE9 \x80 5\r\nnext") << QStringLiteral("caf\u00E9 \u20AC 5|next");
    QTest::newRow("plain text, UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFSe\xC3\xB1or\nx") << QStringLiteral("Se\u00F1or|x");
    // The encoders produce the UTF-16 bodies; the byte order marks are put in front by hand.
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    const QString sample = QStringLiteral("Se\u00F1or \u20AC\r\n{\\rtf1 no}");
    // An RTF opening that is not at the very start stays literal text.
    QTest::newRow("plain text, UTF-16 LE with BOM") << QByteArray("\xFF\xFE") + QByteArray(le(sample))
                                                    << QStringLiteral("Se\u00F1or \u20AC|{\\rtf1 no}");
    QTest::newRow("plain text, UTF-16 BE with BOM") << QByteArray("\xFE\xFF") + QByteArray(be(sample))
                                                    << QStringLiteral("Se\u00F1or \u20AC|{\\rtf1 no}");
    // Only an exact {\rtf opening marks RTF; "{\rtx" falls through to plain text and is kept
    // verbatim, control words included.
    QTest::newRow("not RTF: {\\rtx") << QByteArray("{\\rtx1 \\b raw}") << QStringLiteral("{\\rtx1 \\b raw}");
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, bytes);
    std::unique_ptr<QTextDocument> document(read(bytes));
    QTEST(blocks(*document), "expected");
}

void TestRtfReader::links_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // The fldinst group supplies the link target and the fldrslt group the shown text; the
    // underline and colour only style it.
    QTest::newRow("HYPERLINK field")
        << QByteArray("{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}See {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a\"}}"
                      "{\\fldrslt{\\ul\\cf1 the site}}} now.}")
        << QStringList{"the site -> https://example.org/a"};
    // The target may be unquoted and the \fldinst may lack \*; the \l switch adds its quoted place
    // after '#'.
    QTest::newRow("field without \\*, unquoted, with place")
        << QByteArray("{\\rtf1 {\\field{\\fldinst HYPERLINK http://x.org/p \\\\l \"top\" }{\\fldrslt X}}}")
        << QStringList{"X -> http://x.org/p#top"};
    // A field that is not HYPERLINK keeps its result text but makes no link.
    QTest::newRow("field that is not a link") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst PAGE }{\\fldrslt 3}}}")
                                              << QStringList{};
    QTest::newRow("bare addresses in RTF")
        << QByteArray("{\\rtf1 Go to https://example.org/path. Or http://a.b/c?d=1&e=2\\par www.example.com, done}")
        << QStringList{"https://example.org/path -> https://example.org/path", "http://a.b/c?d=1&e=2 -> http://a.b/c?d=1&e=2",
                       "www.example.com -> http://www.example.com"};
    // Text that already lies inside a field link is not linked a second time to its own address.
    QTest::newRow("field whose text is an address stays one link")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"https://real.org/\"}{\\fldrslt https://shown.org/}}}")
        << QStringList{"https://shown.org/ -> https://real.org/"};
    // Bare addresses are also found in plain text; the closing parenthesis is left out of the
    // link.
    QTest::newRow("bare address in plain text") << QByteArray("(see https://sky.example/map)\nend")
                                                << QStringList{"https://sky.example/map -> https://sky.example/map"};
    QTest::newRow("scheme alone is no link") << QByteArray("type http:// first") << QStringList{};
}

void TestRtfReader::links()
{
    QFETCH(QByteArray, bytes);
    std::unique_ptr<QTextDocument> document(read(bytes));
    QTEST(anchors(*document), "expected");
}

void TestRtfReader::paragraphAlignment()
{
    // \qc holds until \pard resets the paragraph to left; \qr inside a group applies to the \par
    // within that group.
    std::unique_ptr<QTextDocument> document(read("{\\rtf1 \\qc centre\\par\\pard left\\par {\\qr right\\par}}"));
    QCOMPARE(blocks(*document), QStringLiteral("centre|left|right|"));
    QCOMPARE(document->findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(document->findBlockByNumber(1).blockFormat().alignment(), Qt::AlignLeft);
    QCOMPARE(document->findBlockByNumber(2).blockFormat().alignment(), Qt::AlignRight);
}

void TestRtfReader::shippedTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("credits") << QStringLiteral("credits.rtk")
                             << QStringList{"OpenNGC", "Mattia Verga", "CC BY-SA 4.0", "SkyView", "Pan-STARRS1",
                                            "hips2fits", "SOHO", "Dial-a-Moon", "John Walker", "Qt 6", "LGPL"};
    QTest::newRow("about") << QStringLiteral("about.rtk") << QStringList{"Korvane", "0.98 Build 36"};
    QTest::newRow("what's new") << QStringLiteral("korvaneu.rtk")
                                 << QStringList{"0.98 Build 36", "Image window", "Picture catalogue", "SkyView",
                                                "SOHO", "Dial-a-Moon", "Solar System Simulator", "Your Sky",
                                                "Messier and NGC"};
}

void TestRtfReader::shippedTexts()
{
    QFETCH(QString, name);
    QFETCH(QStringList, mentions);
    // KORVANE_SOURCE_DIR is defined at build time, so the files are read from the source tree
    // rather than from an installed copy.
    QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/data/") + name);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray bytes = file.readAll();
    // Each data file must also pass the reader's own RTF test, not only the load below.
    QVERIFY(rtfreader::isRtf(bytes));
    std::unique_ptr<QTextDocument> document(read(bytes));
    const QString text = document->toPlainText();
    for (const QString &mention : mentions)
        QVERIFY2(text.contains(mention), qPrintable(name + " lacks " + mention));
    // Left-over control words or braces would mean the reader lost its way.
    QVERIFY2(!text.contains(u'\\') && !text.contains(u'{') && !text.contains(u'}'), qPrintable(text));
    // Each data file must carry at least one link.
    QVERIFY(!anchors(*document).isEmpty());
}

void TestRtfReader::creditsNameEveryCataloguePicture()
{
    QFile credits(QStringLiteral(KORVANE_SOURCE_DIR "/data/credits.rtk"));
    QFile catalogue(QStringLiteral(KORVANE_SOURCE_DIR "/data/pictures/catalogue.csv"));
    QVERIFY(credits.open(QIODevice::ReadOnly));
    QVERIFY(catalogue.open(QIODevice::ReadOnly | QIODevice::Text));
    std::unique_ptr<QTextDocument> document(read(credits.readAll()));
    const QString text = document->toPlainText();
    // Skips the header line.
    catalogue.readLine(); // header
    int pictures = 0;
    while (!catalogue.atEnd()) {
        // Split on commas without any quoting rules: column 0 is a file stem and column 1 an
        // object name, which the credits must show as "object (stem.jpg)".
        const QList<QByteArray> fields = catalogue.readLine().trimmed().split(',');
        const QString file = QString::fromLatin1(fields.at(0)) + QStringLiteral(".jpg");
        const QString object = QString::fromLatin1(fields.at(1));
        QVERIFY2(text.contains(object + QStringLiteral(" (") + file + u')'), qPrintable(object));
        ++pictures;
    }
    // Also fixes the catalogue at 42 entries, so adding or removing a picture means changing this
    // count.
    QCOMPARE(pictures, 42);
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
