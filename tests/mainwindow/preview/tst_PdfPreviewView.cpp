/*
 * Checks a scrolling PDF viewer widget against small PDF files that the tests write themselves:
 * what it loads or refuses, how large it shows the pages and which of them it renders. Qt Test
 * calls init before each data row, so a row starts with an empty folder and a new viewer. A test
 * then writes a file, shows the viewer, loads the file and forces a paint, because renders are
 * recorded while painting. A subclass that logs the render calls lets the tests compare pages and
 * pixel sizes with what the scroll position and the fit call for.
 */
#include "mainwindow/preview/PdfPreviewView.h"

#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

using PreviewZoom::ImageFit;

// Test data columns carry their values through Qt's meta-type system, which this makes aware of
// the enum. The macro specialises a Qt template, so it stands at global scope with the name fully
// qualified.
Q_DECLARE_METATYPE(PreviewZoom::ImageFit)

namespace {

// The viewer with its renders recorded: which page, at which size.
class RecordingView : public PdfPreviewView {
public:
    // One entry per RenderPage call, in call order: the page counted from 0 and the size asked
    // for, or an invalid size if the render failed. It grows until a test clears it.
    QList<QPair<int, QSize>> Renders;

protected:
    // The call is logged before the base class does the work, so a render that fails still counts
    // as an attempt.
    QImage RenderPage(int Page, QSize Size) override {
        Renders.append({Page, Size});
        QImage Image = PdfPreviewView::RenderPage(Page, Size);
        // A failed render keeps its entry but loses its size: QSize() is -1 x -1 and isEmpty() is
        // true for it, which is how the huge page test tells failure from a small render.
        if (Image.isNull())
            Renders.last().second = QSize();
        return Image;
    }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table whose rows the
// slot of the same name is run with.
class TestPdfPreviewView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void testLoads_data();
    void testLoads();
    void testRefused_data();
    void testRefused();
    void testClear();
    void testSameFileLoadsAgain();
    void testFits_data();
    void testFits();
    void testToolbar_data();
    void testToolbar();
    void testOnlyPagesInViewRendered();
    void testHugePageRenderedSmaller();

private:
    // Returns the full path of the file in the test's folder, or an empty string if painting could
    // not be finished. An existing file of that name is overwritten.
    QString WritePdf(const QString& Name, QPageSize::PageSizeId Size,
                     QPageLayout::Orientation Orientation, int Pages);
    void ShowView(QSize Size);
    // The pages are drawn on the scroll area's viewport, not on the view itself. repaint() paints
    // before it returns, so the counts can be read on the next line, but it does nothing while the
    // widget is hidden: call ShowView first.
    void Paint() { m_view->viewport()->repaint(); }

    // Declared before the view, so it is destroyed after it and the folder outlives the viewer
    // that has a file from it open.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingView> m_view;
};

void TestPdfPreviewView::init() {
    // Assigning the new folder deletes the one of the previous row with its files; cleanup has
    // destroyed the viewer that used them by then.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_view = std::make_unique<RecordingView>();
}

void TestPdfPreviewView::cleanup() {
    // Comes before the comparison, which returns from the function when it fails. Anything the
    // viewer's destruction brings up is counted as well.
    m_view.reset();
    QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
}

// A PDF of Pages pages of one size, each with its number written on it.
QString TestPdfPreviewView::WritePdf(const QString& Name, QPageSize::PageSizeId Size,
                                     QPageLayout::Orientation Orientation, int Pages) {
    const QString Path = m_dir->filePath(Name);
    QPdfWriter Writer(Path);
    // Size and orientation are set before the painter starts, as the first page begins with the
    // painter and takes the layout of that moment.
    Writer.setPageSize(QPageSize(Size));
    Writer.setPageOrientation(Orientation);
    QPainter Painter(&Writer);
    for (int Page = 1; Page <= Pages; ++Page) {
        // The painter opens on page 1, so three pages need two calls of newPage(); a call for the
        // first one too would leave a blank page in front.
        if (Page > 1)
            Writer.newPage();
        Painter.drawText(QPointF(200, 400), QStringLiteral("Seite %1").arg(Page));
    }
    // end() completes the file, so it can be read as soon as this returns. It gives false if the
    // painter never became active, for example when the file could not be opened.
    return Painter.end() ? Path : QString();
}

// The size is set before showing, so the first layout already has it. The wait is needed because a
// window that is not yet exposed may not paint.
void TestPdfPreviewView::ShowView(QSize Size) {
    m_view->resize(Size);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestPdfPreviewView::testLoads_data() {
    QTest::addColumn<QPageSize::PageSizeId>("size");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("pages");

    // The rows vary paper, orientation and page count together, so a fixed size, swapped sides or
    // a count stuck at one fails in at least one of them.
    QTest::newRow("A4, three pages") << QPageSize::A4 << false << 3;
    QTest::newRow("A5 landscape, one page") << QPageSize::A5 << true << 1;
    QTest::newRow("Letter, two pages") << QPageSize::Letter << false << 2;
}

// The page count and every page's 1:1 size as pdfinfo reads the file: its
// size in points at the screen's logical DPI.
void TestPdfPreviewView::testLoads() {
    QFETCH(QPageSize::PageSizeId, size);
    QFETCH(bool, landscape);
    QFETCH(int, pages);
    VX_REQUIRE_TOOL(vxtest::haveTool(QStringLiteral("pdfinfo")),
                    "pdfinfo (poppler-utils) is missing");

    const QString Path =
        WritePdf(QStringLiteral("a.pdf"), size,
                 landscape ? QPageLayout::Landscape : QPageLayout::Portrait, pages);
    QVERIFY(!Path.isEmpty());
    QVERIFY(m_view->LoadFile(Path));
    QVERIFY(m_view->HasDocument());
    QCOMPARE(m_view->FileName(), Path);

    // With a page range pdfinfo prints a line "Page 1 size: ..." for each page; without one it
    // gives a single "Page size:" line, which the pattern below would not match.
    const QString Info = vxtest::runTool(QStringLiteral("pdfinfo"),
                                         {QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QString::number(pages), Path});
    // The multiline option lets ^ and $ match at each line of the output instead of just at its
    // start and end.
    const QRegularExpression CountLine(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                       QRegularExpression::MultilineOption);
    QCOMPARE(m_view->PageCount(), CountLine.match(Info).captured(1).toInt());
    QCOMPARE(m_view->PageCount(), pages);

    const QRegularExpression SizeLine(
        QStringLiteral("^Page\\s+(\\d+) size:\\s+([0-9.]+) x ([0-9.]+) pts"),
        QRegularExpression::MultilineOption);
    int Seen = 0;
    for (auto It = SizeLine.globalMatch(Info); It.hasNext(); ++Seen) {
        const QRegularExpressionMatch Line = It.next();
        // pdfinfo counts pages from 1, the viewer from 0.
        const int Page = Line.captured(1).toInt() - 1;
        // A point is 1/72 inch. At 96 DPI an A4 page of 595 x 842 points becomes 793.3 x 1122.7,
        // rounded to 793 x 1123 pixels. Width and height use their own DPI.
        const QSize Expected(
            int(std::lround(Line.captured(2).toDouble() * m_view->logicalDpiX() / 72.0)),
            int(std::lround(Line.captured(3).toDouble() * m_view->logicalDpiY() / 72.0)));
        QCOMPARE(m_view->PageSizeOneToOne(Page), Expected);
    }
    // Without this the loop would pass unnoticed if the pattern matched no line at all.
    QCOMPARE(Seen, pages);
    // Pages count from 0, so this index is one past the last page; it has to give an empty size.
    QCOMPARE(m_view->PageSizeOneToOne(pages).isEmpty(), true);
    QCOMPARE(m_view->PageSizeOneToOne(0).width() > m_view->PageSizeOneToOne(0).height(), landscape);
}

void TestPdfPreviewView::testRefused_data() {
    QTest::addColumn<QByteArray>("bytes"); // what the file holds
    QTest::addColumn<bool>("exists");

    // The bytes are not used in this row: with exists false the file is never created.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("not a PDF") << QByteArray("just some text, no document") << true;
    QTest::newRow("truncated header") << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type") << true;
    // A document encrypted for a password nobody gives: the empty one does
    // not match its /U entry.
    QTest::newRow("locked")
        << QByteArray(
               "%PDF-1.4\n"
               "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
               "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
               "4 0 obj << /Filter /Standard /V 1 /R 2 /P -4 "
               "/O <0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef> "
               "/U <fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210> >> endobj\n"
               "trailer << /Root 1 0 R /Encrypt 4 0 R /Size 5 "
               "/ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>] >>\n"
               "%%EOF\n")
        << true;
}

// A file Poppler cannot open (or only with a password) gives false and
// leaves the viewer empty, even after a document that loaded.
void TestPdfPreviewView::testRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);

    // A good document is loaded and painted first, so the refused one has pages, renders and a
    // scroll range to take away.
    const QString Good =
        WritePdf(QStringLiteral("good.pdf"), QPageSize::A4, QPageLayout::Portrait, 2);
    const QString Path = m_dir->filePath(QStringLiteral("bad.pdf"));
    if (exists) {
        QFile File(Path);
        QVERIFY(File.open(QIODevice::WriteOnly));
        // write() returns the number of bytes written or -1, so for the row without bytes 0 has to
        // equal 0.
        QCOMPARE(File.write(bytes), bytes.size());
    }
    ShowView(QSize(300, 300));
    QVERIFY(m_view->LoadFile(Good));
    Paint();
    QVERIFY(!m_view->RenderedPages().isEmpty());

    QVERIFY(!m_view->LoadFile(Path));
    QVERIFY(!m_view->HasDocument());
    QCOMPARE(m_view->PageCount(), 0);
    QCOMPARE(m_view->FileName(), QString());
    // -1 stands for no page, as 0 is already the first one.
    QCOMPARE(m_view->CurrentPage(), -1);
    // The count is taken after the refusal, so the paint that follows must add nothing to it.
    const int Before = m_view->RenderCount();
    Paint();
    QCOMPARE(m_view->RenderCount(), Before);
    QVERIFY(m_view->RenderedPages().isEmpty());
    QCOMPARE(m_view->verticalScrollBar()->maximum(), 0);
}

void TestPdfPreviewView::testClear() {
    const QString Path = WritePdf(QStringLiteral("a.pdf"), QPageSize::A4, QPageLayout::Portrait, 3);
    ShowView(QSize(300, 300));
    // At 1:1 an A4 page is far higher than the 300 pixel viewer, so there is a scroll range for
    // Clear to reset.
    m_view->SetFit(ImageFit::Original);
    QVERIFY(m_view->LoadFile(Path));
    Paint();
    QVERIFY(m_view->verticalScrollBar()->maximum() > 0);

    m_view->Clear();
    QVERIFY(!m_view->HasDocument());
    QCOMPARE(m_view->PageCount(), 0);
    QVERIFY(m_view->RenderedPages().isEmpty());
    QVERIFY(m_view->VisiblePages().isEmpty());
    QCOMPARE(m_view->verticalScrollBar()->maximum(), 0);
    const int Before = m_view->RenderCount();
    Paint();
    QCOMPARE(m_view->RenderCount(), Before);
    QCOMPARE(m_view->Fit(), ImageFit::Original); // the fit holds for the next file
}

// Loading the same name again reads the file again: it may have changed.
void TestPdfPreviewView::testSameFileLoadsAgain() {
    ShowView(QSize(300, 300));
    const QString Path = WritePdf(QStringLiteral("a.pdf"), QPageSize::A4, QPageLayout::Portrait, 2);
    QVERIFY(m_view->LoadFile(Path));
    QCOMPARE(m_view->PageCount(), 2);
    Paint();
    const int FirstRenders = m_view->RenderCount();
    QVERIFY(FirstRenders > 0);

    // Overwrites the first file under the same path. The comparison also catches a failed write,
    // which would give an empty string. Page size, orientation and count all differ, so nothing
    // kept from the first load can pass for the new file.
    QCOMPARE(WritePdf(QStringLiteral("a.pdf"), QPageSize::A5, QPageLayout::Landscape, 4), Path);
    QVERIFY(m_view->LoadFile(Path));
    QCOMPARE(m_view->PageCount(), 4);
    QVERIFY(m_view->PageSizeOneToOne(0).width() > m_view->PageSizeOneToOne(0).height());
    Paint();
    // The count runs on across the second load, so it has to rise above the first value: the old
    // page images must not be shown again.
    QVERIFY(m_view->RenderCount() > FirstRenders);
}

void TestPdfPreviewView::testFits_data() {
    QTest::addColumn<ImageFit>("fit");
    QTest::addColumn<QSize>("viewer");
    QTest::addColumn<QString>("expected"); // "one to one", "fits", "fills"

    // At 96 DPI an A4 page is about 793 x 1123 pixels: larger than the small viewer and smaller
    // than the large one, both ways. FitPage shrinks but does not enlarge, FullPage does both, and
    // Original does neither.
    const QSize Small(200, 200);
    const QSize Large(2000, 2400);
    QTest::newRow("fit page, smaller viewer") << ImageFit::FitPage << Small << "fits";
    QTest::newRow("fit page, larger viewer") << ImageFit::FitPage << Large << "one to one";
    QTest::newRow("1:1, smaller viewer") << ImageFit::Original << Small << "one to one";
    QTest::newRow("1:1, larger viewer") << ImageFit::Original << Large << "one to one";
    QTest::newRow("full page, smaller viewer") << ImageFit::FullPage << Small << "fits";
    QTest::newRow("full page, larger viewer") << ImageFit::FullPage << Large << "fills";
}

// The fits as in the image viewer, the page at 1:1 as large as on paper.
void TestPdfPreviewView::testFits() {
    QFETCH(ImageFit, fit);
    QFETCH(QSize, viewer);
    QFETCH(QString, expected);

    const QString Path = WritePdf(QStringLiteral("a.pdf"), QPageSize::A4, QPageLayout::Portrait, 1);
    // Hides the page bar and the scroll bars with it, so they take no space from the viewport that
    // the page is measured against.
    m_view->SetShowToolbar(false);
    ShowView(viewer);
    m_view->SetFit(fit);
    QVERIFY(m_view->LoadFile(Path));
    const QSize OneToOne = m_view->PageSizeOneToOne(0);
    const QSize Shown = m_view->DisplayedPageSize(0);
    if (expected == QLatin1String("one to one")) {
        QCOMPARE(Shown, OneToOne);
    } else {
        // Touches the viewer on one side, inside it on the other.
        const QSize Inside = m_view->viewport()->size();
        // One pixel is allowed for rounding. In a 200 x 200 viewport the scale is 200 / 1123,
        // which makes the page about 141 x 200.
        QVERIFY2(Shown.width() <= Inside.width() + 1 && Shown.height() <= Inside.height() + 1,
                 qPrintable(QStringLiteral("%1x%2").arg(Shown.width()).arg(Shown.height())));
        QVERIFY(std::abs(Shown.width() - Inside.width()) <= 1 ||
                std::abs(Shown.height() - Inside.height()) <= 1);
        // Tells shrinking from enlarging, as both touch the viewport. In a 2000 x 2400 viewport
        // the page grows to about 1695 x 2400, wider than its 793 at 1:1, while the 141 of the
        // small one is not.
        QCOMPARE(Shown.width() > OneToOne.width(), expected == QLatin1String("fills"));
    }
}

void TestPdfPreviewView::testToolbar_data() {
    QTest::addColumn<bool>("show");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

// The page bar above the pages and the scroll bars come and go together.
void TestPdfPreviewView::testToolbar() {
    QFETCH(bool, show);

    const QString Path = WritePdf(QStringLiteral("a.pdf"), QPageSize::A4, QPageLayout::Portrait, 3);
    // At 1:1 the page is larger than the viewer both ways, so both scroll bars have something to
    // scroll and a hidden one is hidden by the setting.
    m_view->SetFit(ImageFit::Original);
    ShowView(QSize(300, 300));
    m_view->SetShowToolbar(show);
    QVERIFY(m_view->LoadFile(Path));
    // Lets pending layout and show or hide events take effect before visibility and geometry are
    // read.
    QCoreApplication::processEvents();

    QCOMPARE(m_view->ShowToolbar(), show);
    QCOMPARE(m_view->PageBar()->isVisible(), show);
    QCOMPARE(m_view->verticalScrollBar()->isVisible(), show);
    QCOMPARE(m_view->horizontalScrollBar()->isVisible(), show);
    // The pages begin below the bar.
    const int Top = m_view->viewport()->geometry().top();
    // QRect's bottom() is the last row inside, so the next one is bottom() + 1: a bar 30 pixels
    // high at the top ends at 29 and the pages begin at 30.
    QCOMPARE(Top, show ? m_view->PageBar()->geometry().bottom() + 1 : 0);
    // The pages still scroll without bars, by wheel or keyboard.
    QVERIFY(m_view->verticalScrollBar()->maximum() > 0);

    if (show) {
        auto* Label = m_view->PageBar()->findChild<QLabel*>();
        QVERIFY(Label);
        QCOMPARE(Label->text(), QStringLiteral("1 / 3"));
        QToolButton* Previous = nullptr;
        QToolButton* Next = nullptr;
        // The buttons are told apart by their arrow: up is the previous page, any other counts as
        // next. A further tool button on the bar would upset this.
        for (QToolButton* Button : m_view->PageBar()->findChildren<QToolButton*>())
            (Button->arrowType() == Qt::UpArrow ? Previous : Next) = Button;
        QVERIFY(Previous && Next);
        QVERIFY(!Previous->isEnabled());
        // click() does nothing on a disabled button, so the page change also shows that Next was
        // enabled. The label counts from 1, CurrentPage from 0.
        Next->click();
        QCOMPARE(m_view->CurrentPage(), 1);
        QCOMPARE(Label->text(), QStringLiteral("2 / 3"));
        QVERIFY(Previous->isEnabled());
        Previous->click();
        QCOMPARE(m_view->CurrentPage(), 0);
        m_view->GoToPage(2);
        QCOMPARE(m_view->CurrentPage(), 2);
        QCOMPARE(Label->text(), QStringLiteral("3 / 3"));
        QVERIFY(!Next->isEnabled());
        m_view->GoToPage(1);
        QCOMPARE(m_view->CurrentPage(), 1);
        QCOMPARE(Label->text(), QStringLiteral("2 / 3"));
    }
}

// Only the pages in view are rendered, at the size shown, and kept while they
// stay in view; a new zoom renders them again.
void TestPdfPreviewView::testOnlyPagesInViewRendered() {
    const QString Path =
        WritePdf(QStringLiteral("a.pdf"), QPageSize::A4, QPageLayout::Portrait, 10);
    m_view->SetFit(ImageFit::Original);
    ShowView(QSize(300, 200));
    QVERIFY(m_view->LoadFile(Path));
    // Renders are in device pixels while widget sizes are logical: on a screen with ratio 2 a page
    // of 793 x 1123 is rendered at 1586 x 2246.
    const qreal Ratio = m_view->viewport()->devicePixelRatioF();
    const auto Pixels = [Ratio](QSize Size) { return (QSizeF(Size) * Ratio).toSize(); };

    // Emptied after loading, so the sizes of the list below count from the first forced paint.
    m_view->Renders.clear();
    Paint();
    QCOMPARE(m_view->RenderedPages(), QList<int>{0});
    QCOMPARE(m_view->Renders.size(), 1);
    QCOMPARE(m_view->Renders.at(0).first, 0);
    QCOMPARE(m_view->Renders.at(0).second, Pixels(m_view->PageSizeOneToOne(0)));
    Paint();
    QCOMPARE(m_view->Renders.size(), 1); // kept

    // Between two pages both are in view; the one left behind is dropped.
    m_view->verticalScrollBar()->setValue(m_view->PageSizeOneToOne(0).height() - 50);
    Paint();
    QCOMPARE(m_view->RenderedPages(), (QList<int>{0, 1}));
    QCOMPARE(m_view->Renders.size(), 2);
    QCOMPARE(m_view->Renders.at(1).first, 1);

    // Jumps over pages 1 to 8. The total of 3 renders shows that none of them is rendered on the
    // way.
    m_view->GoToPage(9);
    Paint();
    QCOMPARE(m_view->CurrentPage(), 9);
    QCOMPARE(m_view->RenderedPages(), QList<int>{9});
    QCOMPARE(m_view->Renders.size(), 3);
    QCOMPARE(m_view->Renders.at(2).first, 9);

    // A new zoom renders the pages in view again at their new size.
    m_view->SetFit(ImageFit::FullPage);
    Paint();
    // How many shrunken pages fit into the viewer depends on the screen, so the number is left
    // open and the last render is checked instead.
    QVERIFY(m_view->Renders.size() > 3);
    const auto& Last = m_view->Renders.last();
    QCOMPARE(Last.second, Pixels(m_view->DisplayedPageSize(Last.first)));
    QVERIFY(Last.second.height() < Pixels(m_view->PageSizeOneToOne(0)).height());
    QCOMPARE(m_view->RenderedPages(), m_view->VisiblePages());
    QCOMPARE(m_view->RenderCount(), int(m_view->Renders.size()));
}

// A page as large as a PDF page may be (200 inches square) is not
// allocated whole at 1:1: it is rendered within the pixel limit and scaled.
void TestPdfPreviewView::testHugePageRenderedSmaller() {
    const QString Path = m_dir->filePath(QStringLiteral("huge.pdf"));
    {
        QPdfWriter Writer(Path);
        Writer.setPageSize(QPageSize(QSizeF(14400, 14400), QPageSize::Point));
        QPainter Painter(&Writer);
        Painter.drawText(QPointF(200, 400), QStringLiteral("Seite 1"));
        QVERIFY(Painter.end());
    }
    m_view->SetFit(ImageFit::Original);
    ShowView(QSize(300, 300));
    QVERIFY(m_view->LoadFile(Path));
    const QSize OneToOne = m_view->PageSizeOneToOne(0);
    // The product is computed in 64 bits, as sides above 46340 pixels would overflow an int. At 96
    // DPI the page is 19200 x 19200, about 369 million pixels.
    QVERIFY(qint64(OneToOne.width()) * OneToOne.height() > PdfPreviewView::MaxRenderPixels);
    // The limit applies to the rendered image alone; layout and scrolling keep the full size.
    QCOMPARE(m_view->DisplayedPageSize(0), OneToOne);

    m_view->Renders.clear();
    Paint();
    QCOMPARE(m_view->Renders.size(), 1);
    const QSize Rendered = m_view->Renders.at(0).second;
    QVERIFY(!Rendered.isEmpty()); // rendered, not failed
    QVERIFY(qint64(Rendered.width()) * Rendered.height() <= PdfPreviewView::MaxRenderPixels);
    QVERIFY(Rendered.width() > 4000); // no smaller than it must be
}

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it is included at
// the end, where the class is known.
VX_TEST_MAIN_WIDGETS(TestPdfPreviewView)
#include "tst_PdfPreviewView.moc"
