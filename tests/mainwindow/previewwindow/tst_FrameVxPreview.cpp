/*
 * Drives the preview frame with real files and checks what it then shows: which child widgets are
 * visible, the viewer's short text, the kind, and the content that was loaded. A case writes or
 * copies a file, calls ShowPreviewFile and reads the frame back. Pictures, text and PDF files are
 * checked right after the call, while office documents are converted in the background, so those
 * cases wait for a signal. init and cleanup swap the program's global configuration, folder and
 * help opener around every data row. The folder for office conversions lives for the whole run
 * instead.
 */
#include "mainwindow/previewwindow/FrameVxPreview.h"

#include "ThumbnailFixture.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/preview/OfficePdfConverter.h"
#include "mainwindow/preview/PdfPreviewView.h"
#include "mainwindow/preview/PreviewImageView.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"
#include "textextract/ConversionTools.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

// Needed so that the values can travel as QVariant through the test data columns and QFETCH. The
// macro has to stand at global scope, ahead of the using directive, so the second type is written
// with its namespace.
Q_DECLARE_METATYPE(TDocPreviewType)
Q_DECLARE_METATYPE(vxtest::ThumbState)

using namespace vxtest;

namespace {

// Long enough for the office suite's first start with a new profile on a
// slow machine.
constexpr int ConversionWait = 180'000;

} // namespace

// The preview frame with real files in a temporary folder.
class TestFrameVxPreview : public QObject {
    Q_OBJECT
private:
    // Replaced in init, which also deletes the previous row's folder, so files of one row can't be
    // seen by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The office suite's profile and PDF cache, and the documents converted:
    // kept for all cases so that a conversion is made once.
    std::unique_ptr<QTemporaryDir> m_officeDir;
    // ProgramTempPath as it was before initTestCase redirected it; cleanupTestCase puts it back.
    QString m_savedTemp;
    // The same object the program context holds, so a case changes a setting here and the frame
    // meets it at the next ShowPreviewFile.
    std::shared_ptr<TConfiguration> m_config;
    // Made in init after the globals are set and destroyed first in cleanup, while they are still
    // in place.
    std::unique_ptr<TFrameVxPreview> m_frame;
    // Files passed to the help opener since init, in order. Comparing the whole list also catches
    // a page opened twice.
    QStringList m_helpPages;
    QString m_programDir;

    // Gives the name only; nothing is created. testMissingFile relies on that.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QLabel* labelError() const { return m_frame->findChild<QLabel*>(QStringLiteral("LabelError")); }
    // Finds a child by its object name. The result is null for a name the frame doesn't have, and
    // shown() uses it unchecked, so a renamed widget must be renamed here too.
    QWidget* viewer(const char* name) const {
        return m_frame->findChild<QWidget*>(QLatin1String(name));
    }
    // The viewers and the message that show.
    QStringList shown() const {
        // The names come out in the order of this list, whatever order the widgets were shown in.
        // Neither the PDF viewers nor the waiting label are among them, so an empty result is what
        // the PDF and office cases expect. isHidden looks at the widget's own state and not at
        // that of its parents.
        QStringList names;
        for (const char* name : {"LabelError", "ContainerHTML", "ContainerImageEx"})
            if (!viewer(name)->isHidden())
                names << QLatin1String(name);
        return names;
    }
    // Writes a 40 by 30 dark green picture. The format is passed on its own, so the extension may
    // disagree with the content, as for a TIFF named fax.001. The result is empty when writing
    // fails. testThumbnailFirst depends on the colour.
    QString picture(const QString& name, const QByteArray& format) const {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QImageWriter writer(path(name), format);
        return writer.write(image) ? path(name) : QString();
    }

    QString officeDocument(const QString& name) const { return m_officeDir->filePath(name); }
    // A file that exists already is returned unchanged, even if the words differ, because this
    // folder outlives the single case. Use a new name for new content. The words go into the RTF
    // as they are, so braces and backslashes in them would act as markup.
    QString writeRtf(const QString& name, const QByteArray& words) const {
        const QString file = officeDocument(name);
        if (!QFileInfo::exists(file) &&
            !writeFile(file, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 " + words +
                                 "\\par}\n"))
            return {};
        return file;
    }
    // A document whose PDF the cache holds already, one page of PageSize
    // points (without a size a cache file that is no PDF): shown at once,
    // without the office suite.
    QString cachedDocument(const QString& name, QSizeF pageSize) const {
        // The content is deliberately no document: a PDF made from it would not have the page size
        // the caller asked for, so the cached one has to be used.
        const QString file = path(name);
        if (!writeFile(file, "kein echtes Dokument"))
            return {};
        // The PDF must lie exactly where the converter will look for it, so the converter itself
        // is asked for the name. An empty name or a folder that can't be made yields an empty
        // result, which callers check.
        const QString pdf = OfficePdfConverter::CacheFileName(file);
        if (pdf.isEmpty() || !QDir().mkpath(QFileInfo(pdf).path()))
            return {};
        // A default QSizeF() counts as empty, which is how testOleFailures asks for the broken
        // PDF.
        if (pageSize.isEmpty())
            return writeFile(pdf, "%PDF-1.4 kaputt") ? file : QString();
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(pageSize, QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        // Declared after the writer and so destroyed before it: the painting ends and the PDF is
        // complete by the time the caller gets the file name. The cases check the page's size, not
        // the text drawn on it.
        QPainter painter(&writer);
        painter.drawText(10, 10, QStringLiteral("Seite"));
        return file;
    }
    PdfPreviewView* oleViewer() const { return m_frame->OleContainer(); }
    // Not covered by shown(), so the office cases check this label separately.
    QWidget* oleWaiting() const { return viewer("LabelOleWaiting"); }

private Q_SLOTS:
    // Runs once, before the first init, so no frame exists yet when the temp path changes.
    void initTestCase() {
        m_officeDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_officeDir->isValid());
        m_savedTemp = program().ProgramTempPath;
        program().ProgramTempPath = m_officeDir->filePath(QStringLiteral("temp/"));
    }
    void cleanupTestCase() {
        program().ProgramTempPath = m_savedTemp;
        conversionToolSettings().searchPath.clear();
    }
    // Runs before every data row. The configuration and the program folder are set before the
    // frame is constructed, so it never starts with the previous row's values.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_config = std::make_shared<TConfiguration>(false);
        program().SetConfiguration(m_config);
        m_helpPages.clear();
        // The help pages this program has: the two the frame links to.
        m_programDir = program().ProgramDir;
        // The slash at the end is needed because file names are appended to ProgramDir directly,
        // as in the loop below.
        program().ProgramDir = path(QStringLiteral("programm")) + QLatin1Char('/');
        for (const char* page : {"help/1112.html", "help/13000.html"})
            QVERIFY(writeFile(program().ProgramDir + QLatin1String(page), "<p>Vorschau</p>"));
        // The opener replaces real help windows and captures this object; cleanup removes it
        // again.
        SetHelpPageOpener([this](const QString& file) { m_helpPages << file; });
        m_frame = std::make_unique<TFrameVxPreview>();
        m_frame->resize(300, 200);
        m_frame->RegisterPreviewGraphicFormats();
        // The frame has to be shown, since isVisible is false for a child of a hidden window and
        // several cases check their viewers that way.
        m_frame->show();
    }
    // Runs after failed rows as well, so whatever a case changes globally is undone here and not
    // at the end of the case, which a failing check would skip.
    void cleanup() {
        m_frame.reset();
        SetHelpPageOpener({});
        program().ProgramDir = m_programDir;
        program().SetConfiguration(nullptr);
        // testOleFailures points this at an empty folder; left in place, it would hide the office
        // suite from the cases that follow.
        conversionToolSettings().searchPath.clear();
        // Comes last because a failing QCOMPARE returns at once and would skip the restoring
        // above.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    // A file that does not exist shows its message, whatever the kind.
    void testMissingFile_data() {
        QTest::addColumn<TDocPreviewType>("kind");
        // Walks the enumeration by number, from dptNotSet to dptCommand. A kind added after
        // dptCommand isn't covered until this bound moves.
        for (int kind = dptNotSet; kind <= dptCommand; ++kind)
            QTest::addRow("kind %d", kind) << TDocPreviewType(kind);
    }
    void testMissingFile() {
        QFETCH(TDocPreviewType, kind);
        m_frame->ShowPreviewFile(path(QStringLiteral("fehlt.png")), kind, true);
        QCOMPARE(shown(), QStringList{QStringLiteral("LabelError")});
        QCOMPARE(labelError()->text(), QStringLiteral(" Datei nicht\n gefunden"));
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("nicht gefunden"));
        // The kind asked for is kept although nothing could be shown.
        QCOMPARE(m_frame->PreviewKind(), kind);
        // Without a help context the message is no link.
        QTest::mouseClick(labelError(), Qt::LeftButton);
        QVERIFY(m_helpPages.isEmpty());
    }

    // Kinds without a viewer of their own show the no-preview message, whose
    // click opens help topic 1112.
    void testKindsWithoutViewer_data() {
        // The rows leave PrevCreateOle at its default. With it on, testOleConversion expects kind
        // 0 to be converted instead of refused.
        QTest::addColumn<TDocPreviewType>("kind");
        for (TDocPreviewType kind : {dptNotSet, dptNone, dptQuickView, dptProgram, dptCommand})
            QTest::addRow("kind %d", int(kind)) << kind;
    }
    void testKindsWithoutViewer() {
        QFETCH(TDocPreviewType, kind);
        // A readable picture, so the message must come from the kind and not from a missing or
        // broken file.
        const QString file = picture(QStringLiteral("bild.png"), "png");
        m_frame->ShowPreviewFile(file, kind, false);
        QCOMPARE(shown(), QStringList{QStringLiteral("LabelError")});
        QCOMPARE(labelError()->text(), QStringLiteral(" Keine\n Vorschau\n möglich"));
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("Keine Vorschau"));
        QTest::mouseClick(labelError(), Qt::LeftButton);
        // One click, one page: a second opening would lengthen the list and fail.
        QCOMPARE(m_helpPages, QStringList{HelpTopicFile(1112)});
    }

    // Pictures by the registered extensions; a file that is no picture
    // leaves the viewer empty.
    void testImages_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format"); // empty: no picture at all
        QTest::addColumn<QString>("viewerText");
        QTest::newRow("png") << "a.png" << QByteArray("png") << "Grafik-Viewer";
        QTest::newRow("jpeg") << "a.jpg" << QByteArray("jpeg") << "Grafik-Viewer";
        QTest::newRow("tiff named .001") << "fax.001" << QByteArray("tiff") << "Grafik-Viewer";
        QTest::newRow("tiff named .fax") << "fax.fax" << QByteArray("tiff") << "Grafik-Viewer";
        QTest::newRow("no picture") << "kaputt.png" << QByteArray() << "Keine Vorschau";
    }
    void testImages() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QString, viewerText);
        // Adds .001 and .fax as further extensions of .tif; the list takes them with or without
        // the dot. init has already registered the formats with the default setting, so the
        // registration has to be repeated to pick this up.
        m_config->ExtensionCompatibility = {QStringLiteral(".tif=.001,fax")};
        m_frame->RegisterPreviewGraphicFormats();
        QString file = path(name);
        // An empty format marks the row whose file holds plain words under a picture's extension.
        if (format.isEmpty())
            QVERIFY(writeFile(file, "keine Grafik"));
        else
            file = picture(name, format);
        QVERIFY(!file.isEmpty());
        m_frame->ShowPreviewFile(file, dptGraphic, false);
        // Holds for the broken file too: the image viewer stays visible, and the failure shows in
        // the viewer text and the missing image.
        QCOMPARE(shown(), QStringList{QStringLiteral("ContainerImageEx")});
        QCOMPARE(m_frame->ViewerText(), viewerText);
        const auto* image = m_frame->findChild<PreviewImageView*>();
        QCOMPARE(image->HasImage(), !format.isEmpty());
    }

    // ".txt" as plain text in Windows-1252, anything else as HTML.
    void testHtmlAndText() {
        // The bytes fc and df are ü and ß in Windows-1252 and would be invalid as UTF-8, so a
        // wrong decoding shows up. The literal is split because the following "e" is a hex digit
        // and would otherwise become part of the escape.
        QVERIFY(writeFile(path(QStringLiteral("notiz.txt")), "Gr\xfc\xdf"
                                                             "e <b>nicht fett</b>"));
        m_frame->ShowPreviewFile(path(QStringLiteral("notiz.txt")), dptHtmlText, false);
        // The same browser serves both files below, so the pointer stays good for the second
        // showing.
        auto* browser = m_frame->findChild<QTextBrowser*>(QStringLiteral("ContainerHTML"));
        QCOMPARE(shown(), QStringList{QStringLiteral("ContainerHTML")});
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("HTML-Viewer"));
        QCOMPARE(browser->toPlainText(), QStringLiteral("Grüße <b>nicht fett</b>"));

        QVERIFY(writeFile(path(QStringLiteral("seite.htm")),
                          "<html><body><p>Hallo <b>Welt</b></p></body></html>"));
        m_frame->ShowPreviewFile(path(QStringLiteral("seite.htm")), dptHtmlText, false);
        // The tags are gone here, whereas the text file above kept them: this tells the two ways
        // of loading apart.
        QCOMPARE(browser->toPlainText(), QStringLiteral("Hallo Welt"));
        // The browser must not follow a link by itself, which would replace the previewed file.
        QVERIFY(!browser->openLinks());
    }

    // Mails show as text: ".eml" and ".nws" as they are (their HTML-like
    // text not read as HTML), an Outlook message by its fields and body.
    void testMailsAsText_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("lines"); // lines the viewer shows
        QTest::newRow("eml") << QStringLiteral("gruss.eml")
                             << QStringList{QStringLiteral("Subject: Gruß"),
                                            QStringLiteral("<b>nicht fett</b>")};
        QTest::newRow("nws") << QStringLiteral("beitrag.nws")
                             << QStringList{QStringLiteral("Subject: Gruß"),
                                            QStringLiteral("<b>nicht fett</b>")};
        QTest::newRow("msg") << QStringLiteral("sent-headers.msg")
                             << QStringList{
                                    QStringLiteral("Von: hans.mueller@example.de"),
                                    QStringLiteral("Betreff: Angebot Nr. 4711 \u2013 Grüße"),
                                    QStringLiteral("anbei das Angebot.")};
    }
    void testMailsAsText() {
        QFETCH(QString, file);
        QFETCH(QStringList, lines);
        const QString name = path(file);
        // Outlook messages are copied from the fixtures folder named at build time. The other two
        // formats are written here with the same content, with the ß in UTF-8 as bytes c3 9f,
        // unlike the text file of testHtmlAndText.
        if (file.endsWith(QStringLiteral(".msg")))
            QVERIFY(QFile::copy(QStringLiteral(MSG_FIXTURES_DIR "/") + file, name));
        else
            QVERIFY(writeFile(name, "From: a@example.org\r\nSubject: Gru\xc3\x9f\r\n\r\n"
                                    "<b>nicht fett</b>\r\n"));
        m_frame->ShowPreviewFile(name, dptHtmlText, false);
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("HTML-Viewer"));
        const QString text =
            m_frame->findChild<QTextBrowser*>(QStringLiteral("ContainerHTML"))->toPlainText();
        // Looks for the lines anywhere in the text, so further header lines do no harm; on failure
        // the whole text is printed.
        for (const QString& line : lines)
            QVERIFY2(text.contains(line), qPrintable(text));
    }

    // A file with the right extension but no message inside must leave the browser empty, with no
    // raw bytes shown as text.
    void testBrokenOutlookMessage() {
        QVERIFY(writeFile(path(QStringLiteral("kaputt.msg")), "keine Nachricht"));
        m_frame->ShowPreviewFile(path(QStringLiteral("kaputt.msg")), dptHtmlText, false);
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("Keine Vorschau"));
        QCOMPARE(m_frame->findChild<QTextBrowser*>(QStringLiteral("ContainerHTML"))->toPlainText(),
                 QString());
    }

    // The PDF viewer is made once; every showing loads the file anew (here
    // rewritten with another page count); a file it cannot open leaves it
    // empty, without a box.
    void testPdf() {
        const QString file = path(QStringLiteral("brief.pdf"));
        // Writer and painter end with the lambda, so the file is complete before it is shown.
        // newPage is called between pages only: for 2 pages it runs once, before the second.
        const auto writePdf = [&file](int pages) {
            QPdfWriter writer(file);
            QPainter painter(&writer);
            for (int page = 0; page < pages; ++page) {
                if (page > 0)
                    writer.newPage();
                painter.drawText(100, 100, QStringLiteral("Seite %1").arg(page + 1));
            }
        };
        writePdf(2);
        m_config->AcroPdfShowToolbar = true;
        // Null until the first PDF is shown, which testOleConversion also uses to prove that this
        // viewer stayed out of use.
        QVERIFY(!m_frame->PdfContainer());
        m_frame->ShowPreviewFile(file, dptPdf, false);
        PdfPreviewView* viewer = m_frame->PdfContainer();
        QVERIFY(viewer);
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("PDF-Viewer"));
        QCOMPARE(shown(), QStringList());
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->PageCount(), 2);
        QVERIFY(viewer->ShowToolbar());

        // Same file name, new content and the opposite toolbar setting: a viewer that skipped
        // reloading a known name would still report 2 pages.
        writePdf(3);
        m_config->AcroPdfShowToolbar = false;
        m_frame->ShowPreviewFile(file, dptPdf, false);
        QCOMPARE(m_frame->PdfContainer(), viewer);
        QCOMPARE(viewer->PageCount(), 3);
        QVERIFY(!viewer->ShowToolbar());

        // Follows a good PDF on purpose, so HasDocument being false proves that the old document
        // was dropped and didn't stay on screen.
        QVERIFY(writeFile(path(QStringLiteral("kaputt.pdf")), "%PDF-1.4 kaputt"));
        m_frame->ShowPreviewFile(path(QStringLiteral("kaputt.pdf")), dptPdf, false);
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("Keine Vorschau"));
        QVERIFY(!viewer->HasDocument());
        QVERIFY(viewer->isVisible());
        QCOMPARE(shown(), QStringList());

        // Another kind hides it and unloads its document.
        m_frame->ShowPreviewFile(file, dptPdf, false);
        m_frame->ShowPreviewFile(picture(QStringLiteral("a.png"), "png"), dptGraphic, false);
        QVERIFY(!viewer->isVisible());
        QVERIFY(!viewer->HasDocument());
    }

    // A valid thumbnail of the desktop's cache shows as kind 6; a stale one
    // or none leaves the kind's own viewer.
    void testThumbnailFirst_data() {
        QTest::addColumn<ThumbState>("state");
        QTest::addColumn<TDocPreviewType>("kind");
        QTest::addColumn<QString>("viewerText");
        QTest::newRow("valid") << ThumbState::Valid << dptThumbnail << "Thumbnail";
        QTest::newRow("stale") << ThumbState::Stale << dptGraphic << "Grafik-Viewer";
        QTest::newRow("none") << ThumbState::None << dptGraphic << "Grafik-Viewer";
    }
    void testThumbnailFirst() {
        QFETCH(ThumbState, state);
        QFETCH(TDocPreviewType, kind);
        QFETCH(QString, viewerText);
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        // Moves the thumbnail cache below the row's folder, so the user's own cache is neither
        // read nor filled.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
        const QString file = picture(QStringLiteral("bild.png"), "png");
        QVERIFY(!file.isEmpty());
        // WriteThumbnail returns an empty name for the state None, so this one comparison checks
        // all three rows.
        QCOMPARE(WriteThumbnail(QStringLiteral("normal"), file, state, Qt::red).isEmpty(),
                 state == ThumbState::None);
        // The last argument lets a thumbnail go before the kind's own viewer. Apart from
        // testMissingFile, the other cases pass false to reach the viewer itself.
        m_frame->ShowPreviewFile(file, dptGraphic, true);
        // Put back before the comparisons below, since a failing one would return early.
        qputenv("XDG_CACHE_HOME", cacheHome);
        QCOMPARE(m_frame->PreviewKind(), kind);
        QCOMPARE(m_frame->ViewerText(), viewerText);
        // Thumbnail and picture share this viewer, so only the kind, the text and the colour tell
        // them apart.
        QCOMPARE(shown(), QStringList{QStringLiteral("ContainerImageEx")});
        // The thumbnail is red, the picture itself green.
        const QImage& image = m_frame->findChild<PreviewImageView*>()->Image();
        QCOMPARE(image.pixelColor(0, 0),
                 QColor(state == ThumbState::Valid ? Qt::red : Qt::darkGreen));
    }

    // Other documents: "bitte warten" at once, then the office suite's PDF
    // of them, with kind 4 always and the kinds without a viewer while
    // PrevCreateOle is on.
    void testOleConversion_data() {
        // Kind 0 is converted because the setting is on, kind 4 although it is off.
        QTest::addColumn<TDocPreviewType>("kind");
        QTest::addColumn<bool>("prevCreateOle");
        QTest::newRow("kind 0, PrevCreateOle on") << dptNotSet << true;
        QTest::newRow("kind 4, PrevCreateOle off") << dptOleObject << false;
    }
    void testOleConversion() {
        QFETCH(TDocPreviewType, kind);
        QFETCH(bool, prevCreateOle);
        VX_REQUIRE_TOOL(OfficePdfConverter::Available(), "soffice is not installed");
        VX_REQUIRE_TOOL(haveTool(QStringLiteral("pdftotext")), "pdftotext is not installed");
        m_config->PrevCreateOle = prevCreateOle;
        const QString rtf =
            writeRtf(QStringLiteral("Bericht.rtf"), "Lagerbestand Quittung Mahnlauf");
        QVERIFY(!rtf.isEmpty());
        // Created before the file is shown, so no report can be missed; a spy counts from its
        // construction.
        QSignalSpy finished(m_frame.get(), &TFrameVxPreview::PreviewFinished);

        m_frame->ShowPreviewFile(rtf, kind, false);
        QCOMPARE(shown(), QStringList());
        QVERIFY(oleWaiting()->isVisible());
        QCOMPARE(qobject_cast<QLabel*>(oleWaiting())->text(), QStringLiteral("bitte warten"));
        QVERIFY(!m_frame->OleViewerVisible());
        // Nothing may be reported from within ShowPreviewFile. Both rows use the same document, so
        // the second may find its PDF in the cache, and even then the report must wait for the
        // event loop.
        QCOMPARE(finished.count(), 0);

        QVERIFY(finished.wait(ConversionWait));
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("OLE"));
        QCOMPARE(m_frame->PreviewKind(), kind);
        QVERIFY(!oleWaiting()->isVisible());
        QVERIFY(oleViewer()->isVisible());
        QVERIFY(m_frame->OleViewerVisible());
        QVERIFY(oleViewer()->HasDocument());
        // The viewer opens the cached PDF itself and not a copy.
        QCOMPARE(oleViewer()->FileName(), OfficePdfConverter::CacheFileName(rtf));
        // The "-" sends the text to standard output. simplified() folds line breaks and the form
        // feed into single spaces, so the layout of the page doesn't matter.
        QCOMPARE(runTool(QStringLiteral("pdftotext"),
                         {OfficePdfConverter::CacheFileName(rtf), QStringLiteral("-")})
                     .simplified(),
                 QStringLiteral("Lagerbestand Quittung Mahnlauf"));
        // The PDF viewer of kind 8 is not used.
        QVERIFY(!m_frame->PdfContainer());
        QCOMPARE(finished.count(), 1);
    }

    // The document's first page at 1:1 against the viewer: automatic zoom
    // scales a larger one into the viewer without page bar and scroll bars
    // and clips a smaller one; the zoom commands choose themselves.
    void testOleScaling_data() {
        QTest::addColumn<QSizeF>("page"); // in points
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<PreviewZoom::ZoomMode>("command");
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<PreviewZoom::ImageFit>("fit");
        using PreviewZoom::ImageFit;
        using PreviewZoom::ZoomMode;
        // A point is 1/72 inch. At 96 dpi, for example, this page is 120 by 80 pixels, well inside
        // a 600 by 500 frame, while the A4 page is about 793 by 1123 and exceeds 300 by 200 both
        // ways.
        const QSizeF small(90, 60);
        const QSizeF a4(595, 842);
        QTest::newRow("small page, auto")
            << small << QSize(600, 500) << ZoomMode::Auto << false << ImageFit::Original;
        QTest::newRow("large page, auto")
            << a4 << QSize(300, 200) << ZoomMode::Auto << true << ImageFit::FullPage;
        QTest::newRow("large page, 1:1")
            << a4 << QSize(300, 200) << ZoomMode::Full << false << ImageFit::Original;
        QTest::newRow("small page, scaled")
            << small << QSize(600, 500) << ZoomMode::Scaled << true << ImageFit::FullPage;
    }
    void testOleScaling() {
        QFETCH(QSizeF, page);
        QFETCH(QSize, frame);
        QFETCH(PreviewZoom::ZoomMode, command);
        QFETCH(bool, scaled);
        QFETCH(PreviewZoom::ImageFit, fit);
        const QString file = cachedDocument(QStringLiteral("Objekt.doc"), page);
        QVERIFY(!file.isEmpty());
        // Done before showing, because the automatic zoom is judged against the viewer's size.
        m_frame->resize(frame);
        QSignalSpy finished(m_frame.get(), &TFrameVxPreview::PreviewFinished);
        m_frame->ShowPreviewFile(file, dptOleObject, false);
        QVERIFY(finished.wait(ConversionWait));
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("OLE"));
        const QSize natural = m_frame->OleNaturalSize();
        QCOMPARE(natural, oleViewer()->PageSizeOneToOne(0));
        // The rows' sizes are clearly apart from the frame's either way.
        const bool larger = natural.width() > frame.width() || natural.height() > frame.height();
        // Guards the rows themselves. The 300 is in points and merely separates the two pages: 90
        // gives false, 595 gives true. A screen resolution that broke this relation would fail
        // here and not in the zoom checks.
        QCOMPARE(larger, page.width() > 300);

        // The automatic rows call nothing, so they also check that a new frame starts in that
        // mode.
        if (command == PreviewZoom::ZoomMode::Full)
            m_frame->DoZoomFull();
        else if (command == PreviewZoom::ZoomMode::Scaled)
            m_frame->DoZoomScaled();
        QCOMPARE(m_frame->ZoomMode(), command);
        QCOMPARE(m_frame->OleScaled(), scaled);
        QCOMPARE(oleViewer()->Fit(), fit);
        // The page bar shows at 1:1 and is hidden while the page is scaled.
        QCOMPARE(oleViewer()->ShowToolbar(), !scaled);
        // Scaling must really change the size, also for the small page, which fits at 1:1 but is
        // still resized when asked for.
        QCOMPARE(oleViewer()->DisplayedPageSize(0) == natural, !scaled);
    }

    // Whatever the conversion of an older file reports when a newer file is
    // shown meanwhile never shows: neither a report already queued (a cached
    // PDF) nor one of a conversion still running.
    void testNewerFileWinsOverConversion_data() {
        QTest::addColumn<bool>("cached");
        QTest::newRow("queued report") << true;
        QTest::newRow("running conversion") << false;
    }
    void testNewerFileWinsOverConversion() {
        QFETCH(bool, cached);
        if (!cached)
            VX_REQUIRE_TOOL(OfficePdfConverter::Available(), "soffice is not installed");
        const QString older = cached ? cachedDocument(QStringLiteral("Alt.doc"), QSizeF(200, 100))
                                     : writeRtf(QStringLiteral("Alt.rtf"), "Veraltet");
        QVERIFY(!older.isEmpty());
        // Found as a child of the frame so that its own signal can be watched apart from the
        // frame's.
        auto* converter = m_frame->findChild<OfficePdfConverter*>();
        QVERIFY(converter);
        // Two spies are needed: this one proves that the older file's report did arrive, the other
        // that the frame didn't pass it on. Without the first, a count of 0 could just mean it
        // came too late.
        QSignalSpy converted(converter, &OfficePdfConverter::Converted);
        QSignalSpy finished(m_frame.get(), &TFrameVxPreview::PreviewFinished);

        // The event loop doesn't run between the two showings, so even a cached PDF's report is
        // still waiting when the newer file arrives.
        m_frame->ShowPreviewFile(older, dptOleObject, false);
        const QString newer = picture(QStringLiteral("neu.png"), "png");
        m_frame->ShowPreviewFile(newer, dptGraphic, false);
        QVERIFY(converted.wait(ConversionWait));
        QCOMPARE(converted.first().at(0).toString(), older);
        // Gives events still queued behind the report their turn before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("Grafik-Viewer"));
        QCOMPARE(shown(), QStringList{QStringLiteral("ContainerImageEx")});
        QVERIFY(!m_frame->OleViewerVisible());
        QVERIFY(!oleWaiting()->isVisible());
        QVERIFY(!oleViewer()->HasDocument());
    }

    // A conversion that fails, no office suite, or a PDF that does not open:
    // "Keine Vorschau" and the viewer empty.
    void testOleFailures_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("unreadable document") << "document";
        QTest::newRow("no office suite") << "office";
        QTest::newRow("broken PDF") << "pdf";
    }
    void testOleFailures() {
        QFETCH(QString, failure);
        QString file;
        if (failure == u"document") {
            VX_REQUIRE_TOOL(OfficePdfConverter::Available(), "soffice is not installed");
            // A zip archive's signature, and nothing of one after it.
            file = path(QStringLiteral("kaputt.docx"));
            // The escape ends after 04 because "k" is no hex digit, and there is no zero byte, so
            // the array holds the whole literal.
            QVERIFY(writeFile(file, QByteArray("PK\x03\x04kaputt")));
        } else if (failure == u"office") {
            // The document itself is plain RTF, so the failure must come from the missing program.
            file = path(QStringLiteral("Brief.rtf"));
            QVERIFY(writeFile(file, "{\\rtf1 Brief\\par}"));
            // An existing but empty folder as the search path hides an installed office suite. The
            // check below makes sure this worked, and cleanup clears the path.
            const QString empty = path(QStringLiteral("leer"));
            QVERIFY(QDir().mkpath(empty));
            conversionToolSettings().searchPath = QStringList{empty};
            QVERIFY(!OfficePdfConverter::Available());
        } else {
            file = cachedDocument(QStringLiteral("Kaputt.doc"), QSizeF());
        }
        QVERIFY(!file.isEmpty());
        QSignalSpy finished(m_frame.get(), &TFrameVxPreview::PreviewFinished);
        m_frame->ShowPreviewFile(file, dptOleObject, false);
        QVERIFY(finished.wait(ConversionWait));
        // A failure is reported by the same signal as a success, and once only, so whoever waits
        // for it never hangs on a broken document.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("Keine Vorschau"));
        // The viewer is shown although empty; it is the waiting label that must go.
        QVERIFY(m_frame->OleViewerVisible());
        QVERIFY(!oleWaiting()->isVisible());
        QVERIFY(!oleViewer()->HasDocument());
        QCOMPARE(shown(), QStringList());
    }

    // The image viewer's items show only over a picture; the zoom commands
    // tick their item and set the viewer's fit.
    void testPopupMenuAndZoom() {
        QMenu* menu = m_frame->PopupMenu();
        // Looks an item up by object name and returns null for an unknown one, which the checks
        // below would dereference.
        const auto item = [menu](const char* name) {
            return menu->findChild<QAction*>(QLatin1String(name));
        };
        // The embedded document's items lead the menu and never show: no
        // server stands behind the view.
        QStringList leading;
        // first(3) requires at least three actions in the menu.
        for (QAction* action : menu->actions().first(3))
            leading << action->objectName();
        QCOMPARE(leading,
                 QStringList({QStringLiteral("MPopupProperties"),
                              QStringLiteral("MPopupSartServer"), QStringLiteral("MPopupIcon")}));
        QVERIFY(writeFile(path(QStringLiteral("a.txt")), "Text"));
        m_frame->ShowPreviewFile(path(QStringLiteral("a.txt")), dptHtmlText, false);
        // The menu is never opened. Emitting the signal by hand runs what the frame does before
        // showing it, so it has to be repeated after each change of file.
        Q_EMIT menu->aboutToShow();
        QVERIFY(!item("MPopupAntiAliased")->isVisible());
        QVERIFY(!item("MPopupZoomMouse")->isVisible());

        m_frame->ShowPreviewFile(picture(QStringLiteral("a.png"), "png"), dptGraphic, false);
        Q_EMIT menu->aboutToShow();
        QVERIFY(item("MPopupAntiAliased")->isVisible());
        for (const char* name : {"MPopupProperties", "MPopupSartServer", "MPopupIcon"})
            QVERIFY(!item(name)->isVisible());
        QVERIFY(item("MPopupZoomAuto")->isChecked());
        auto* image = m_frame->findChild<PreviewImageView*>();

        // The ticks are checked without another aboutToShow: a zoom command must update them at
        // once.
        m_frame->DoZoomFull();
        QCOMPARE(m_frame->ZoomMode(), PreviewZoom::ZoomMode::Full);
        QVERIFY(item("MPopupZoomFull")->isChecked());
        QCOMPARE(image->Fit(), PreviewZoom::ImageFit::Original);
        m_frame->DoZoomMouse();
        QVERIFY(image->RubberBandEnabled());
        QVERIFY(item("MPopupZoomMouse")->isChecked());
        // Leaving the mouse zoom must also switch the rubber band off, not just change the fit.
        m_frame->DoZoomAuto();
        QVERIFY(!image->RubberBandEnabled());
        QCOMPARE(image->Fit(), PreviewZoom::ImageFit::FitPage);

        item("MPopupAntiAliased")->trigger();
        QVERIFY(!image->AntiAliased());

        item("MPopupHelp")->trigger();
        // The menu's topic differs from the 1112 behind the no-preview message.
        QCOMPARE(m_helpPages, QStringList{HelpTopicFile(13000)});

        // A host's item goes where it asks.
        QAction* onTop = m_frame->AddPopupMenuItem(0);
        // Index 0 goes ahead of even the embedded document's three items. This stands at the end
        // because it shifts the leading items compared above.
        QCOMPARE(menu->actions().first(), onTop);
    }
};

// Supplies main for this class. The moc include has to follow the class, since a class with
// Q_OBJECT in a .cpp file needs its generated code compiled in the same place.
VX_TEST_MAIN_WIDGETS(TestFrameVxPreview)
#include "tst_FrameVxPreview.moc"
