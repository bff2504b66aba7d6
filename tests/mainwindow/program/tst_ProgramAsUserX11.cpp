// ZadaRud as a user meets it, black-box: the real program on a fixture archive,
// on a private X server of 1400 x 900 pixels under openbox (which frames,
// maximises and restores the window), driven by xdotool and read back from
// screenshots by tesseract. Grouped by "Projekt" (after hiding the first
// column, as a first start hides the document ID), the group captions and
// every document's name show; the window takes a share of the screen at the
// first start and comes back as it was left at every next one: maximised,
// then normal at its place, with the grouping of the archive.
//
// The preview of a PDF belongs to this walk too; it is checked by the
// preview's own test of the program (see docs/main-window.md, "Preview
// window"), and its step goes into testGroupingAndWindowState below, after
// the grouping, once that test exists: select the PDF's row, "Vorschau"
// (Ctrl+R), and read a word of the PDF on the screenshot.

#include "ProgramUnderX11.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/OpenboxSession.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"
#include "tests/support/XvfbServer.h"

#include <QColorSpace>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int windowTimeoutMs = 60000;
constexpr int ocrTimeoutMs = 40000;
// The screenshots are read enlarged: the grid's font is small for the OCR.
constexpr int Zoom = 2;
const QSize Screen(1400, 900);

// The documents and their projects: words that nothing else on the screen
// shows.
const QList<std::pair<QString, QString>> Documents{{u"Offerte"_s, u"Kanalbau"_s},
                                                   {u"Mahnung"_s, u"Kanalbau"_s},
                                                   {u"Lieferschein"_s, u"Hafenmauer"_s},
                                                   {u"Gutachten"_s, u"Hafenmauer"_s},
                                                   {u"Protokoll"_s, u"Schulhaus"_s}};
const QStringList Projects{u"Hafenmauer"_s, u"Kanalbau"_s, u"Schulhaus"_s};

// A word tesseract read, in screen coordinates.
struct Word {
    QString text;
    QRect box;
};

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestProgramAsUserX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<vxtest::XvfbServer> m_xvfb;
    std::unique_ptr<vxtest::OpenboxSession> m_windowManager;
    QString m_folder;
    QString m_common;
    QProcess m_program;

    static QStringList missingTools() {
        return vxtest::missingX11Tools({{u"Xvfb"_s, u"xvfb"_s},
                                        {u"openbox"_s, u"openbox"_s},
                                        {u"xprop"_s, u"x11-utils"_s},
                                        {u"xdotool"_s, u"xdotool"_s},
                                        {u"import"_s, u"imagemagick"_s},
                                        {u"tesseract"_s, u"tesseract-ocr"_s}},
                                       true);
    }

    // The type database with a note type, the archive with the documents;
    // captions that the OCR tells apart, and only the columns the check reads.
    void makeArchive(const QString& archiveFile, const QString& typesFile) {
        for (const char* list : {"todotype.itm", "todoname.itm", "todoprt.itm"})
            QVERIFY(vxtest::writeFile(m_common + QLatin1String(list), QByteArray()));
        TApplDatabase types;
        types.SetDatabaseName(typesFile);
        QVERIFY(types.CreateNewDatabase());
        types.Open();
        VxDataSet& appl = *types.TableAppl();
        appl.Append();
        appl.FieldByName(u"APPLNAME"_s).SetAsString(u"Notiz"_s);
        appl.FieldByName(u"DOCTYPE"_s).SetAsString(u"O"_s);
        appl.Post();
        TVxArchive archive;
        archive.SetApplDatabase(&types);
        archive.SetDatabaseName(archiveFile);
        int number = 0;
        archive.OnConvertCmdStr = [&number](QObject*, const QString&, QString& Value) {
            Value = QString::number(++number);
        };
        QVERIFY(archive.CreateArchive(nullptr));
        archive.Open();
        VxDataSet& documents = *archive.QueryDoc();
        for (const auto& [name, project] : Documents) {
            documents.Append();
            documents.FieldByName(u"APPLNAME"_s).SetAsString(u"Notiz"_s);
            documents.FieldByName(u"NAME"_s).SetAsString(name);
            documents.FieldByName(u"PROJECT"_s).SetAsString(project);
            documents.Post();
        }
        archive.Close();
        types.Close();
        vxtest::runSqliteStatements(
            archiveFile,
            {u"UPDATE DOCFLD SET VISIBLE = 'F' WHERE FIELDNAME NOT IN ('DOCID', 'NAME', "
             "'PROJECT')"_s,
             u"UPDATE DOCFLD SET CAPTION = 'Kennung' WHERE FIELDNAME = 'DOCID'"_s,
             u"UPDATE DOCFLD SET CAPTION = 'Bezeichnung' WHERE FIELDNAME = 'NAME'"_s,
             u"UPDATE DOCFLD SET CAPTION = 'Projekt' WHERE FIELDNAME = 'PROJECT'"_s});
    }

    // The first start is done; the settings name the archive, the type
    // database and the common files folder.
    void writeMachineSettings(const QString& archiveFile, const QString& typesFile) {
        vxtest::writeProgramMachineSettings(m_common, archiveFile, typesFile);
    }

    void startProgram() { vxtest::startProgramProcess(m_program, QStringLiteral(VX_ZADARUD)); }

    // SIGTERM closes the window by its normal path, which stores its state.
    void endProgram() { vxtest::endProgramProcess(m_program); }

    // The main window once it shows the archive; empty when none did in time.
    QString waitForMainWindow() {
        const QString title = program().FullProgramName + u" - "_s + program().UserName + u" @ "_s;
        QDeadlineTimer deadline(windowTimeoutMs);
        while (!deadline.hasExpired() && m_program.state() == QProcess::Running) {
            const QStringList ids = run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                                                       u'^' + QRegularExpression::escape(title)})
                                        .split(u'\n', Qt::SkipEmptyParts);
            if (!ids.isEmpty())
                return ids.first();
            QTest::qWait(200);
        }
        return {};
    }

    // The window's own area (its frame excluded) on the screen, as xwininfo
    // reads it (xdotool's getwindowgeometry adds the frame's offset twice).
    static QRect clientArea(const QString& window) {
        const QString text = run(u"xwininfo"_s, {u"-id"_s, window});
        const auto value = [&text](const QString& name) {
            const QRegularExpressionMatch match =
                QRegularExpression(QRegularExpression::escape(name) + u":\\s*(-?\\d+)"_s)
                    .match(text);
            return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
        };
        const auto left = value(u"Absolute upper-left X"_s);
        const auto top = value(u"Absolute upper-left Y"_s);
        const auto width = value(u"Width"_s);
        const auto height = value(u"Height"_s);
        if (!left || !top || !width || !height)
            return {};
        return QRect(*left, *top, *width, *height);
    }

    static bool maximised(const QString& window) {
        const QString state = run(u"xprop"_s, {u"-id"_s, window, u"_NET_WM_STATE"_s});
        return state.contains(u"_NET_WM_STATE_MAXIMIZED_VERT"_s) &&
               state.contains(u"_NET_WM_STATE_MAXIMIZED_HORZ"_s);
    }

    // A double click on the title bar, which openbox takes as maximise or
    // restore.
    static void doubleClickTitleBar(const QString& window) {
        const QRect area = clientArea(window);
        click(QPoint(area.center().x(), area.top() - 8), 1, 2);
    }

    static void click(const QPoint& point, int button, int times = 1) {
        run(u"xdotool"_s, {u"mousemove"_s, QString::number(point.x()), QString::number(point.y()),
                           u"click"_s, u"--repeat"_s, QString::number(times), u"--delay"_s, u"80"_s,
                           QString::number(button)});
        QTest::qWait(300);
    }

    static void key(const QString& keys) {
        run(u"xdotool"_s, {u"key"_s, keys});
        QTest::qWait(300);
    }

    // The picture in black and white for the OCR: dark ink on white. The
    // selected row's bar (saturated) turns white and its light text black.
    static QImage blackAndWhite(const QImage& picture) {
        constexpr int Saturated = 80;
        constexpr int Light = 160;
        const auto saturation = [](QRgb pixel) {
            return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) -
                   std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
        };
        QImage result(picture.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < picture.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            uchar* out = result.scanLine(y);
            int barLeft = picture.width();
            int barRight = -1;
            int saturated = 0;
            for (int x = 0; x < picture.width(); ++x) {
                if (saturation(in[x]) <= Saturated)
                    continue;
                ++saturated;
                barLeft = std::min(barLeft, x);
                barRight = x;
            }
            const bool bar = saturated > picture.width() / 20;
            for (int x = 0; x < picture.width(); ++x) {
                const bool dark = qGray(in[x]) < Light;
                if (bar && x >= barLeft && x <= barRight)
                    out[x] = saturation(in[x]) > Saturated || dark ? 255 : 0;
                else
                    out[x] = dark ? 0 : 255;
            }
        }
        result.setColorSpace(QColorSpace());
        return result;
    }

    // The words tesseract reads on the screen, enlarged, in grey and in
    // black and white.
    QList<Word> screenWords() {
        const QString shot = m_folder + u"/screen.png"_s;
        run(u"import"_s, {u"-window"_s, u"root"_s, shot});
        QImage image(shot);
        if (image.isNull())
            return {};
        image = image.scaled(image.size() * Zoom, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
        const QString grey = m_folder + u"/screen-grey.png"_s;
        QImage greyImage = image.convertToFormat(QImage::Format_Grayscale8);
        greyImage.setColorSpace(QColorSpace());
        greyImage.save(grey);
        const QString blackAndWhiteFile = m_folder + u"/screen-bw.png"_s;
        blackAndWhite(image).save(blackAndWhiteFile);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);
        QList<Word> words;
        for (const QString& picture : {grey, blackAndWhiteFile}) {
            QProcess tesseract;
            tesseract.setProcessEnvironment(environment);
            tesseract.start(u"tesseract"_s, {picture, u"stdout"_s, u"-l"_s, u"deu"_s, u"--psm"_s,
                                             u"11"_s, u"tsv"_s});
            tesseract.waitForFinished(60000);
            const QStringList lines =
                QString::fromUtf8(tesseract.readAllStandardOutput()).split(u'\n');
            for (const QString& line : lines) {
                const QStringList cells = line.split(u'\t');
                if (cells.size() < 12 || cells[11].trimmed().isEmpty() || cells[0] == u"level")
                    continue;
                words.append(
                    {cells[11].trimmed(), QRect(cells[6].toInt() / Zoom, cells[7].toInt() / Zoom,
                                                std::max(1, cells[8].toInt() / Zoom),
                                                std::max(1, cells[9].toInt() / Zoom))});
            }
        }
        return words;
    }

    static QList<Word> named(const QList<Word>& words, const QString& text) {
        QList<Word> found;
        for (const Word& word : words)
            if (word.text == text)
                found.append(word);
        return found;
    }

    // The screen's words once the check holds for them; the last reading
    // when it never did.
    template <typename Check> QList<Word> waitForScreen(Check check) {
        QList<Word> words;
        QDeadlineTimer deadline(ocrTimeoutMs);
        do {
            words = screenWords();
            if (check(words))
                return words;
            QTest::qWait(500);
        } while (!deadline.hasExpired() && m_program.state() == QProcess::Running);
        return words;
    }

    static QString joined(const QList<Word>& words) {
        QStringList texts;
        for (const Word& word : words)
            texts << word.text;
        return texts.join(u' ');
    }

    // A header of the grid: the caption on the line of "Bezeichnung", the
    // lowest such line (the search panel above the grid has the same
    // captions).
    static std::optional<QPoint> headerAt(const QList<Word>& words, const QString& caption) {
        std::optional<QPoint> found;
        for (const Word& name : named(words, u"Bezeichnung"_s))
            for (const Word& word : named(words, caption))
                if (std::abs(word.box.center().y() - name.box.center().y()) <= 6 &&
                    (!found || word.box.center().y() > found->y()))
                    found = word.box.center();
        return found;
    }

    // The group rows: "Projekt:" and the project on one line.
    static QStringList groupCaptions(const QList<Word>& words) {
        QStringList captions;
        for (const Word& label : named(words, u"Projekt:"_s))
            for (const QString& project : Projects)
                for (const Word& word : named(words, project))
                    if (std::abs(word.box.center().y() - label.box.center().y()) <= 6 &&
                        word.box.left() > label.box.left() && !captions.contains(project))
                        captions << project;
        captions.sort();
        return captions;
    }

    // The group rows' counts: the project and the number before
    // "Dokumente)" on its line, once per project.
    static QStringList countedGroups(const QList<Word>& words) {
        QStringList counts;
        for (const QString& project : Projects)
            for (const Word& name : named(words, project))
                for (const Word& number : words) {
                    const bool sameLine =
                        std::abs(number.box.center().y() - name.box.center().y()) <= 6;
                    static const QRegularExpression count(u"^\\((\\d+)$"_s);
                    const QRegularExpressionMatch match = count.match(number.text);
                    const QString entry = project + u' ' + match.captured(1);
                    if (sameLine && number.box.left() > name.box.left() && match.hasMatch() &&
                        !counts.contains(entry))
                        counts << entry;
                }
        counts.sort();
        return counts;
    }

    static bool allDocumentsShow(const QList<Word>& words) {
        return std::all_of(Documents.begin(), Documents.end(), [&words](const auto& document) {
            return !named(words, document.first).isEmpty();
        });
    }

    // The header menu of a column, opened by the right mouse button on its
    // caption, and one of its items by its mnemonic.
    void headerMenuItem(const QString& caption, const QString& mnemonic) {
        const QList<Word> words = waitForScreen(
            [&caption](const QList<Word>& read) { return headerAt(read, caption).has_value(); });
        const std::optional<QPoint> header = headerAt(words, caption);
        QVERIFY2(header, qPrintable(caption + u" not read in: "_s + joined(words)));
        click(*header, 3);
        key(mnemonic);
    }

    // An item of a column's header menu by the first word of its text, read
    // on the screen and clicked: for items whose mnemonic has no key of its
    // own on the test server's keyboard (xdotool maps such keys for a moment,
    // and a menu can miss that key).
    void headerMenuWord(const QString& caption, const QString& firstWord) {
        QList<Word> words = waitForScreen(
            [&caption](const QList<Word>& read) { return headerAt(read, caption).has_value(); });
        const std::optional<QPoint> header = headerAt(words, caption);
        QVERIFY2(header, qPrintable(caption + u" not read in: "_s + joined(words)));
        click(*header, 3);
        const auto item = [&firstWord, &header](const QList<Word>& read) -> std::optional<QPoint> {
            for (const Word& word : named(read, firstWord))
                if (word.box.center().y() > header->y())
                    return word.box.center();
            return std::nullopt;
        };
        words = waitForScreen([&item](const QList<Word>& read) { return item(read).has_value(); });
        const std::optional<QPoint> point = item(words);
        QVERIFY2(point, qPrintable(firstWord + u" not read in the menu: "_s + joined(words)));
        click(*point, 1);
    }

private Q_SLOTS:
    void initTestCase() {
        const QStringList missing = missingTools();
        VX_REQUIRE_TOOL(missing.isEmpty(),
                        qPrintable(u"the check as a user needs "_s + missing.join(u", "_s) +
                                   u"; install them with scripts/install-deps.sh"_s));
        m_xvfb = std::make_unique<vxtest::XvfbServer>(Screen);
        QVERIFY2(m_xvfb->isRunning(), qPrintable(m_xvfb->failure()));
        m_windowManager = std::make_unique<vxtest::OpenboxSession>();
        QVERIFY2(m_windowManager->Start(), qPrintable(m_windowManager->Failure()));
        std::tie(m_folder, m_common) = vxtest::prepareProgramFolders(u"as-user"_s);
        QVERIFY(QDir(m_common).exists());
    }

    void cleanup() { vxtest::killProgramProcess(m_program); }

    void cleanupTestCase() {
        m_windowManager.reset();
        m_xvfb.reset();
        program().SetConfiguration(nullptr);
    }

    void testGroupingAndWindowState() {
        vxtest::TestEnvironment::clearRegistry();
        const QString archiveFile = m_folder + u"/Bauakten.vxp"_s;
        const QString typesFile = m_folder + u"/Typen.apl"_s;
        try {
            makeArchive(archiveFile, typesFile);
        } catch (const Exception& error) {
            QFAIL(qPrintable(u"the fixture archive: "_s + error.message()));
        }
        writeMachineSettings(archiveFile, typesFile);

        // The first start of this user: a share of the screen, its title bar
        // on the screen.
        startProgram();
        QString window = waitForMainWindow();
        QVERIFY2(!window.isEmpty(), "no main window");
        QTRY_VERIFY(clientArea(window).isValid());
        const QRect firstArea = clientArea(window);
        QVERIFY2(firstArea.width() >= Screen.width() * 3 / 4 &&
                     firstArea.height() >= Screen.height() * 3 / 4 && firstArea.top() >= 10 &&
                     QRect(QPoint(0, 0), Screen).contains(firstArea),
                 qPrintable(u"first start: %1,%2 %3x%4"_s.arg(firstArea.x())
                                .arg(firstArea.y())
                                .arg(firstArea.width())
                                .arg(firstArea.height())));

        // The first column hidden, as a first start hides the document ID,
        // then grouped by "Projekt": the group rows show their captions.
        headerMenuItem(u"Kennung"_s, u"u"_s);
        headerMenuItem(u"Projekt"_s, u"g"_s);
        QList<Word> words =
            waitForScreen([](const QList<Word>& read) { return groupCaptions(read) == Projects; });
        QVERIFY2(groupCaptions(words) == Projects,
                 qPrintable(u"group captions not read in: "_s + joined(words)));

        // Each group opened by a double click on its row, the lowest first,
        // so that the rows above stay where they were read.
        // Both readings find each row: every row once.
        QList<Word> labels = named(words, u"Projekt:"_s);
        std::sort(labels.begin(), labels.end(),
                  [](const Word& a, const Word& b) { return a.box.top() > b.box.top(); });
        int lastRow = -1000;
        for (const Word& label : std::as_const(labels)) {
            if (std::abs(label.box.center().y() - lastRow) <= 6)
                continue;
            lastRow = label.box.center().y();
            click(label.box.center(), 1, 2);
        }
        // The names are indented below their groups now: every column as
        // wide as its contents ("Optimale Breite aller Spalten"); the groups
        // counted ("Gruppierte Dokumente zählen").
        headerMenuItem(u"Bezeichnung"_s, u"l"_s);
        headerMenuWord(u"Bezeichnung"_s, u"Gruppierte"_s);
        words = waitForScreen([](const QList<Word>& read) {
            return groupCaptions(read) == Projects && allDocumentsShow(read) &&
                   countedGroups(read).size() == Projects.size();
        });
        QVERIFY2(groupCaptions(words) == Projects && allDocumentsShow(words),
                 qPrintable(u"opened groups not read in: "_s + joined(words)));
        for (const auto& [name, project] : Documents)
            QVERIFY2(named(words, name).size() <= 2, qPrintable(name + u" shows twice"_s));
        const QStringList counts = countedGroups(words);
        QVERIFY2(counts == (QStringList{u"Hafenmauer 2"_s, u"Kanalbau 2"_s, u"Schulhaus 1"_s}),
                 qPrintable(counts.join(u'|') + u" in: "_s + joined(words)));

        // Maximised and ended.
        doubleClickTitleBar(window);
        QTRY_VERIFY_WITH_TIMEOUT(maximised(window), 5000);
        endProgram();

        // The next start: maximised, with its grouping; restored, at the area
        // of the first start.
        startProgram();
        window = waitForMainWindow();
        QVERIFY2(!window.isEmpty(), "no main window at the second start");
        QTRY_VERIFY_WITH_TIMEOUT(maximised(window), 5000);
        const QRect maximisedArea = clientArea(window);
        QCOMPARE(maximisedArea.width(), Screen.width());
        QVERIFY(maximisedArea.top() > 0); // the title bar above it, on the screen
        words =
            waitForScreen([](const QList<Word>& read) { return groupCaptions(read) == Projects; });
        QVERIFY2(groupCaptions(words) == Projects,
                 qPrintable(u"group captions after the restart not read in: "_s + joined(words)));
        doubleClickTitleBar(window);
        QTRY_VERIFY_WITH_TIMEOUT(!maximised(window), 5000);
        QTRY_COMPARE(clientArea(window), firstArea);
        endProgram();

        // Left normal, it comes back normal at its place.
        startProgram();
        window = waitForMainWindow();
        QVERIFY2(!window.isEmpty(), "no main window at the third start");
        QTRY_COMPARE(clientArea(window), firstArea);
        QVERIFY(!maximised(window));
        endProgram();
    }
};

VX_TEST_MAIN(TestProgramAsUserX11)
#include "tst_ProgramAsUserX11.moc"
