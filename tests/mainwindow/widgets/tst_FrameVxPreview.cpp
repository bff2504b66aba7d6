/*
 * Shows files of different kinds in one preview frame and checks which viewer or message is
 * visible, what the frame reports about itself and which help page a click asks for. Each case
 * gets its own folder, configuration and program folder, and a help opener that only records the
 * requested page, all in place before the frame is made. A test then writes its files, passes a
 * path and a kind to ShowPreviewFile and compares the visible parts. The PDF viewer is checked
 * separately, as the frame creates it only when a PDF is first shown.
 */
#include "mainwindow/widgets/FrameVxPreview.h"

#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/preview/PdfPreviewView.h"
#include "mainwindow/preview/PreviewImageView.h"
#include "mainwindow/widgets/HelpTopics.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

// Makes the enum usable in test data columns and QFETCH, which keep their values by meta type. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TDocPreviewType)

using namespace vxtest;

// The preview frame with real files in a temporary folder.
class TestFrameVxPreview : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    // Declared after the folder and the configuration, so it is destroyed before them.
    std::unique_ptr<TFrameVxPreview> m_frame;
    // Filled by the opener that init installs, in the order of the requests.
    QStringList m_helpPages;
    // The program folder from before the case, which cleanup puts back.
    QString m_programDir;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QLabel* labelError() const { return m_frame->findChild<QLabel*>(QStringLiteral("LabelError")); }
    QWidget* viewer(const char* name) const {
        return m_frame->findChild<QWidget*>(QLatin1String(name));
    }
    // The viewers and the message that show.
    QStringList shown() const {
        // Names come in the fixed order of the list below. The PDF viewer is not among them, so an
        // empty result is what a shown PDF gives. isHidden asks for the widget's own state,
        // regardless of whether its parents are visible.
        QStringList names;
        for (const char* name : {"LabelError", "ContainerHTML", "ContainerImageEx"})
            if (!viewer(name)->isHidden())
                names << QLatin1String(name);
        return names;
    }
    // Writes a picture of 40 by 30 pixels and returns its path, or an empty text if writing fails.
    // The format is given explicitly and not taken from the name, so that "fax.001" can hold a
    // TIFF.
    QString picture(const QString& name, const QByteArray& format) const {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QImageWriter writer(path(name), format);
        return writer.write(image) ? path(name) : QString();
    }

private Q_SLOTS:
    // Configuration, program folder and help opener are set before the frame is constructed, so
    // that nothing in it starts from the real program's values.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_config = std::make_shared<TConfiguration>(false);
        program().SetConfiguration(m_config);
        m_helpPages.clear();
        // The help pages this program has: the two the frame links to.
        m_programDir = program().ProgramDir;
        // The closing slash is needed, because the page names are appended directly.
        program().ProgramDir = path(QStringLiteral("programm")) + QLatin1Char('/');
        for (const char* page : {"help/1112.html", "help/13000.html"})
            QVERIFY(writeFile(program().ProgramDir + QLatin1String(page), "<p>Vorschau</p>"));
        // Records the page instead of opening it. The function captures this test object, so
        // cleanup has to take it out again.
        SetHelpPageOpener([this](const QString& file) { m_helpPages << file; });
        m_frame = std::make_unique<TFrameVxPreview>();
        m_frame->resize(300, 200);
        m_frame->RegisterPreviewGraphicFormats();
        m_frame->show();
    }
    // The frame goes first, while the configuration, the program folder and the opener it may use
    // are still in place.
    void cleanup() {
        m_frame.reset();
        SetHelpPageOpener({});
        program().ProgramDir = m_programDir;
        program().SetConfiguration(nullptr);
    }

    // A file that does not exist shows its message, whatever the kind.
    void testMissingFile_data() {
        QTest::addColumn<TDocPreviewType>("kind");
        // Relies on the kinds being numbered without gaps from dptNotSet to dptCommand; a kind
        // added after dptCommand would not be covered.
        for (int kind = dptNotSet; kind <= dptCommand; ++kind)
            QTest::addRow("kind %d", kind) << TDocPreviewType(kind);
    }
    void testMissingFile() {
        QFETCH(TDocPreviewType, kind);
        m_frame->ShowPreviewFile(path(QStringLiteral("fehlt.png")), kind, true);
        QCOMPARE(shown(), QStringList{QStringLiteral("LabelError")});
        QCOMPARE(labelError()->text(), QStringLiteral(" Datei nicht\n gefunden"));
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("nicht gefunden"));
        // The requested kind is kept even though no viewer could show the file.
        QCOMPARE(m_frame->PreviewKind(), kind);
        // Without a help context the message is no link.
        QTest::mouseClick(labelError(), Qt::LeftButton);
        QVERIFY(m_helpPages.isEmpty());
    }

    // Kinds without a viewer of their own show the no-preview message, whose
    // click opens help topic 1112.
    void testKindsWithoutViewer_data() {
        QTest::addColumn<TDocPreviewType>("kind");
        for (TDocPreviewType kind : {dptNotSet, dptNone, dptQuickView, dptProgram, dptCommand})
            QTest::addRow("kind %d", int(kind)) << kind;
    }
    void testKindsWithoutViewer() {
        QFETCH(TDocPreviewType, kind);
        // A valid picture, so the message can only come from the kind and not from a file that
        // cannot be read.
        const QString file = picture(QStringLiteral("bild.png"), "png");
        m_frame->ShowPreviewFile(file, kind, false);
        QCOMPARE(shown(), QStringList{QStringLiteral("LabelError")});
        QCOMPARE(labelError()->text(), QStringLiteral(" Keine\n Vorschau\n möglich"));
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("Keine Vorschau"));
        QTest::mouseClick(labelError(), Qt::LeftButton);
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
        // Lets the endings .001 and fax count as .tif, one written with a dot and one without.
        // init has already registered the formats without this entry, so the registration has to
        // run again for it to take effect.
        m_config->ExtensionCompatibility = {QStringLiteral(".tif=.001,fax")};
        m_frame->RegisterPreviewGraphicFormats();
        QString file = path(name);
        // The row without a format puts plain text under the name "kaputt.png": the ending leads
        // to the image viewer, but the content cannot be decoded.
        if (format.isEmpty())
            QVERIFY(writeFile(file, "keine Grafik"));
        else
            file = picture(name, format);
        QVERIFY(!file.isEmpty());
        m_frame->ShowPreviewFile(file, dptGraphic, false);
        // The image container shows even for the broken file; only the viewer text and HasImage
        // tell the two cases apart.
        QCOMPARE(shown(), QStringList{QStringLiteral("ContainerImageEx")});
        QCOMPARE(m_frame->ViewerText(), viewerText);
        const auto* image = m_frame->findChild<PreviewImageView*>();
        QCOMPARE(image->HasImage(), !format.isEmpty());
    }

    // ".txt" as plain text in Windows-1252, anything else as HTML.
    void testHtmlAndText() {
        // The bytes FC and DF are ü and ß in Windows-1252 and would not be valid UTF-8. The
        // literal is split because a hex escape takes in every hex digit that follows, so the "e"
        // would otherwise become part of the last one.
        QVERIFY(writeFile(path(QStringLiteral("notiz.txt")), "Gr\xfc\xdf"
                                                             "e <b>nicht fett</b>"));
        m_frame->ShowPreviewFile(path(QStringLiteral("notiz.txt")), dptHtmlText, false);
        auto* browser = m_frame->findChild<QTextBrowser*>(QStringLiteral("ContainerHTML"));
        QCOMPARE(shown(), QStringList{QStringLiteral("ContainerHTML")});
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("HTML-Viewer"));
        // The tags have to survive as characters, which shows that the text was not read as HTML.
        QCOMPARE(browser->toPlainText(), QStringLiteral("Grüße <b>nicht fett</b>"));

        QVERIFY(writeFile(path(QStringLiteral("seite.htm")),
                          "<html><body><p>Hallo <b>Welt</b></p></body></html>"));
        m_frame->ShowPreviewFile(path(QStringLiteral("seite.htm")), dptHtmlText, false);
        // The same browser now interprets the tags, so the plain text no longer contains them.
        QCOMPARE(browser->toPlainText(), QStringLiteral("Hallo Welt"));
        // The browser must not follow links by itself.
        QVERIFY(!browser->openLinks());
    }

    // The PDF viewer is made once; every showing loads the file anew (here
    // rewritten with another page count); a file it cannot open leaves it
    // empty, without a box.
    void testPdf() {
        const QString file = path(QStringLiteral("brief.pdf"));
        // The painter is declared after the writer and so ends before it; the file is complete
        // when the function returns. The first page exists from the start, so newPage is called
        // once for 2 pages and twice for 3.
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
        // No viewer exists before the first PDF is shown.
        QVERIFY(!m_frame->PdfContainer());
        m_frame->ShowPreviewFile(file, dptPdf, false);
        PdfPreviewView* viewer = m_frame->PdfContainer();
        QVERIFY(viewer);
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("PDF-Viewer"));
        QCOMPARE(shown(), QStringList());
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->PageCount(), 2);
        QVERIFY(viewer->ShowToolbar());

        // Same path, new content and the opposite toolbar setting: a viewer that kept its document
        // or its first setting would still report 2 pages or a toolbar.
        writePdf(3);
        m_config->AcroPdfShowToolbar = false;
        m_frame->ShowPreviewFile(file, dptPdf, false);
        // The same object as before, so pointers to the viewer stay good from one PDF to the next.
        QCOMPARE(m_frame->PdfContainer(), viewer);
        QCOMPARE(viewer->PageCount(), 3);
        QVERIFY(!viewer->ShowToolbar());

        QVERIFY(writeFile(path(QStringLiteral("kaputt.pdf")), "%PDF-1.4 kaputt"));
        m_frame->ShowPreviewFile(path(QStringLiteral("kaputt.pdf")), dptPdf, false);
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("Keine Vorschau"));
        QVERIFY(!viewer->HasDocument());
        // The empty viewer stays in place and the message label does not replace it, unlike for a
        // missing file.
        QVERIFY(viewer->isVisible());
        QCOMPARE(shown(), QStringList());

        // Another kind hides it and unloads its document.
        m_frame->ShowPreviewFile(file, dptPdf, false);
        // The valid PDF was loaded again just before, so that there is a document to unload when
        // the picture takes over.
        m_frame->ShowPreviewFile(picture(QStringLiteral("a.png"), "png"), dptGraphic, false);
        QVERIFY(!viewer->isVisible());
        QVERIFY(!viewer->HasDocument());
    }

    // Without a thumbnail in the desktop's cache the kind's own viewer shows.
    void testThumbnailFirstWithoutThumbnail() {
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        // Points the cache at a folder that was not created, so a thumbnail in the user's own
        // cache cannot change the result.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
        const QString file = picture(QStringLiteral("bild.png"), "png");
        m_frame->ShowPreviewFile(file, dptGraphic, true);
        // Restored before the checks, because a failing one returns at once and would leave the
        // changed value to later tests. If the variable was not set before, it is now empty, which
        // the XDG rules treat the same way.
        qputenv("XDG_CACHE_HOME", cacheHome);
        QCOMPARE(m_frame->PreviewKind(), dptGraphic);
        QCOMPARE(m_frame->ViewerText(), QStringLiteral("Grafik-Viewer"));
        QVERIFY(m_frame->findChild<PreviewImageView*>()->HasImage());
    }

    // The image viewer's items show only over a picture; the zoom commands
    // tick their item and set the viewer's fit.
    void testPopupMenuAndZoom() {
        QMenu* menu = m_frame->PopupMenu();
        const auto item = [menu](const char* name) {
            return menu->findChild<QAction*>(QLatin1String(name));
        };
        QVERIFY(writeFile(path(QStringLiteral("a.txt")), "Text"));
        m_frame->ShowPreviewFile(path(QStringLiteral("a.txt")), dptHtmlText, false);
        // Stands in for opening the menu, so the items can be checked without a popup on screen.
        Q_EMIT menu->aboutToShow();
        QVERIFY(!item("MPopupAntiAliased")->isVisible());
        QVERIFY(!item("MPopupZoomMouse")->isVisible());

        m_frame->ShowPreviewFile(picture(QStringLiteral("a.png"), "png"), dptGraphic, false);
        Q_EMIT menu->aboutToShow();
        QVERIFY(item("MPopupAntiAliased")->isVisible());
        QVERIFY(item("MPopupZoomAuto")->isChecked());
        auto* image = m_frame->findChild<PreviewImageView*>();

        m_frame->DoZoomFull();
        QCOMPARE(m_frame->ZoomMode(), PreviewZoom::ZoomMode::Full);
        QVERIFY(item("MPopupZoomFull")->isChecked());
        QCOMPARE(image->Fit(), PreviewZoom::ImageFit::Original);
        // Zooming with the mouse turns on the rubber band in the image viewer; the switch to
        // automatic zoom below must turn it off again and fit the whole page.
        m_frame->DoZoomMouse();
        QVERIFY(image->RubberBandEnabled());
        QVERIFY(item("MPopupZoomMouse")->isChecked());
        m_frame->DoZoomAuto();
        QVERIFY(!image->RubberBandEnabled());
        QCOMPARE(image->Fit(), PreviewZoom::ImageFit::FitPage);

        item("MPopupAntiAliased")->trigger();
        QVERIFY(!image->AntiAliased());

        item("MPopupHelp")->trigger();
        // The list holds this one page only, so none of the steps before asked for help.
        QCOMPARE(m_helpPages, QStringList{HelpTopicFile(13000)});

        // A host's item goes where it asks.
        QAction* onTop = m_frame->AddPopupMenuItem(0);
        // Position 0 puts the new item before the frame's own ones.
        QCOMPARE(menu->actions().first(), onTop);
    }
};

// The moc output follows the class, as the class is defined in this source file.
VX_TEST_MAIN_WIDGETS(TestFrameVxPreview)
#include "tst_FrameVxPreview.moc"
