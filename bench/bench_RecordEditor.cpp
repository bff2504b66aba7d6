// The record editor during an import batch: the showing sequence runs once per
// file. A real SQLite archive with fields of every edit style, a generated
// layout of 40 elements in the editor's main panel, the editor made once and
// its layouts built once, as the program does; then each showing appends a
// record, shows the editor in mode 2 through the user-interface seam (whose
// driver shows the window and presses "&Verwerfen", so no exec() blocks) and
// drops the record. Prints the median and p90 per showing and the memory.
// Just reports: a missed aim fails nothing.
//
//   bench_RecordEditor [--showings 1000] [--elements 40]

#include "BenchMeasure.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "entry/editor/FormDBEdit.h"
#include "entry/layout/LayoutFile.h"
#include "entry/layout/LayoutLines.h"
#include "entry/layout/VxLayCompo.h"
#include "entry/panel/LayoutPanel.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "platform/core/Exception.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace bench;

constexpr int kCustomFields = 20;
constexpr int kWarmUpShowings = 20;
const QString kMainSection = QStringLiteral("FormDBEdit.PanelMainFields");

// The edit styles of the generated fields, in turn.
const int kStyles[] = {esEdit, esComboList, esComboListOnly, esTreeCombo, esTreeComboOnly,
                       esEdit, esCheckBox,  esMemo,          esDate,      esTime};

[[noreturn]] void fail(const QString& message) {
    throw Exception(message);
}

// ---- The user-interface seam: the editor shown and discarded at once

class DiscardingUserInterface : public UserInterface {
public:
    int dialogs = 0;
    int boxes = 0;

    TModalResult showMessage(MessageRequest&) override {
        ++boxes; // a showing that asks anything measures more than the sequence
        return mrOk;
    }
    std::unique_ptr<ProgressReporter> beginProgress(const QString&, int, bool) override {
        return nullptr;
    }
    QStringList askForFiles(const FileRequest&) override { return {}; }
    TModalResult execDialog(QWidget& dialog) override {
        ++dialogs;
        auto& form = static_cast<QDialog&>(dialog);
        form.show();
        auto* discard = form.findChild<QPushButton*>(QStringLiteral("BtnImportNo"));
        if (!discard || !discard->isVisible())
            fail(QStringLiteral("the import row is not shown"));
        discard->click();
        if (form.isVisible())
            fail(QStringLiteral("the editor stayed open"));
        return static_cast<TModalResult>(form.result());
    }
};

// ---- The archive and the layout

QString customField(int i) {
    return QStringLiteral("FELD%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

QStringList pickItems(int editStyle, int field) {
    QStringList items;
    if (editStyle == esTreeCombo || editStyle == esTreeComboOnly) {
        for (int customer = 1; customer <= 20; ++customer)
            for (int project = 1; project <= 10; ++project)
                items << QStringLiteral("Kunde %1\\Projekt %2").arg(customer).arg(project);
    } else {
        for (int entry = 1; entry <= 30; ++entry)
            items << QStringLiteral("Eintrag %1 von Feld %2").arg(entry).arg(field + 1);
    }
    return items;
}

TFieldType columnType(int editStyle) {
    switch (editStyle) {
    case esMemo:
        return ftMemo;
    case esDate:
    case esTime:
        return ftDateTime;
    default:
        return ftString;
    }
}

void makeArchive(const QString& file, TApplDatabase& types) {
    TVxArchive archive;
    archive.SetApplDatabase(&types);
    archive.SetDatabaseName(file);
    archive.OnConvertCmdStr = [](QObject*, const QString&, QString& Value) {
        Value = QStringLiteral("1");
    };
    if (!archive.CreateArchive(nullptr))
        fail(QStringLiteral("the archive %1 cannot be created").arg(file));
    archive.Open();
    for (int i = 0; i < kCustomFields; ++i) {
        const int style = kStyles[i % std::size(kStyles)];
        archive.AddDocumentField(QStringLiteral("DOCUMENT"), customField(i),
                                 QStringLiteral("Feld Nummer %1").arg(i + 1), columnType(style),
                                 style == esMemo ? 0 : 80, true, style);
    }
    for (int i = 0; i < archive.DBFields()->ItemCount(); ++i) {
        TVxDBField& field = *archive.DBFields()->Items(i);
        if (field.HasStoredPickList()) {
            field.PickItems = pickItems(field.EditStyle, i);
            field.SavePickItems();
        }
    }
    archive.Close();
}

QString position(int left, int top, int width, int height) {
    return QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height);
}

// The main panel's section: rows of a field's caption and its element in two
// columns, written as the designer writes them; the other two panels empty.
void writeLayout(const QString& fileName, const TVxDBFields& fields, int elements) {
    QFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("%1 cannot be written").arg(fileName));
    out.write("[Options]\r\nLabelAutoSize=0\r\n\r\n[DesignedPixelsPerInch]\r\n");
    out.write((kMainSection + QStringLiteral("=96\r\n")).toUtf8());
    out.write("\r\n[FormDBEdit]\r\nWidth=1000\r\nHeight=900\r\n");
    LayoutFile file(fileName, kMainSection, lptEditFields, 96, LayoutFieldsOf(fields));
    QStringList names;
    for (int i = 0; i < fields.ItemCount(); ++i) {
        const TVxDBField& field = *fields.Items(i);
        if (field.Visible && LayoutTypePart(field.EditStyle, field.FieldName, lptEditFields))
            names << field.FieldName;
    }
    QHash<int, int> numbers;
    out.write((QStringLiteral("\r\n[%1]\r\nColor=clBtnFace\r\n").arg(kMainSection)).toUtf8());
    out.write("CoBoxApplName=(default),0,110,4,220,22,,,,,,0\r\n");
    out.write("BtnChoiceLists=(default),0,340,4,140,24,,,,,,0\r\n");
    for (int i = 0; i < elements / 2; ++i) {
        const QString name = names.at((i + 3) % names.size());
        const int left = 8 + (i % 2) * 480;
        const int top = 34 + (i / 2) * 26;
        const auto add = [&](int typeNo, const QString& line) {
            if (line.isEmpty())
                fail(QStringLiteral("no line for type %1").arg(typeNo));
            const int realType = line.section(QLatin1Char(','), 1, 1).toInt();
            out.write(QStringLiteral("VxLayCompo_%1_%2=%3\r\n")
                          .arg(realType)
                          .arg(++numbers[realType])
                          .arg(line)
                          .toUtf8());
        };
        add(1, file.BuildLayoutLine(1, name, true, position(left, top + 3, 110, 16)));
        // Type 10 stands for any data element: the line takes the field's type.
        add(10, file.BuildLayoutLine(10, name, false, position(left + 120, top, 340, 21)));
    }
}

// ---- The run

struct Showing {
    double editorMs = 0;
    double eventsMs = 0;
};

struct Options {
    int showings = 1000;
    int elements = 40;
};

std::optional<Options> parseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        bool ok = i + 1 < arguments.size();
        const int value = ok ? arguments.at(i + 1).toInt(&ok) : 0;
        if (!ok || value <= 0)
            return std::nullopt;
        if (argument == QLatin1String("--showings"))
            options.showings = value;
        else if (argument == QLatin1String("--elements"))
            options.elements = std::max(2, value - value % 2);
        else
            return std::nullopt;
        ++i;
    }
    return options;
}

class Benchmark {
public:
    Benchmark(const Options& options, const QString& folder)
        : m_options(options)
        , m_folder(folder)
        , m_config(std::make_shared<TConfiguration>(false)) {}

    void run() {
        setUpProgram();
        const QString archiveFile = path(QStringLiteral("Import.vxp"));
        {
            TApplDatabase types;
            types.SetDatabaseName(path(QStringLiteral("Typen.apl")));
            if (!types.CreateNewDatabase())
                fail(QStringLiteral("the type database cannot be created"));
            types.Open();
            VxDataSet& appl = *types.TableAppl();
            appl.Append();
            appl.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Text"));
            appl.FieldByName(QStringLiteral("FILEEXT")).SetAsString(QStringLiteral("txt"));
            appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
            appl.FieldByName(QStringLiteral("DOCPREVIEW")).SetAsString(QStringLiteral("H"));
            appl.Post();
            makeArchive(archiveFile, types);
        }
        // The data module reads the settings anew: the run's are set again.
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_dm->ApplDatabase()->SetDatabaseName(path(QStringLiteral("Typen.apl")));
        m_dm->ApplDatabase()->Open();
        m_dm->DocArchive()->SetApplDatabase(m_dm->ApplDatabase());
        m_dm->DocArchive()->SetDatabaseName(archiveFile);
        m_dm->DocArchive()->Open();
        m_dm->DocArchive()->SelectAllDocuments();
        const QString layoutFile = path(QStringLiteral("Import.lay"));
        writeLayout(layoutFile, *m_dm->DocArchive()->DBFields(), m_options.elements);
        m_source = path(QStringLiteral("brief.txt"));
        QFile source(m_source);
        if (!source.open(QIODevice::WriteOnly) || source.write("Sehr geehrte Damen") < 0)
            fail(QStringLiteral("%1 cannot be written").arg(m_source));
        source.close();

        m_form = std::make_unique<TFormDBEdit>(*m_dm);
        m_form->CreateLayouts(layoutFile);
        checkElements();

        for (int i = 0; i < kWarmUpShowings; ++i)
            showOnce();
        const Memory before = memoryBaseline();
        std::vector<Showing> showings;
        showings.reserve(size_t(m_options.showings));
        for (int i = 0; i < m_options.showings; ++i)
            showings.push_back(showOnce());
        const Memory after = memory();
        m_form->DestroyLayouts();
        report(showings, before, after);
    }

private:
    DiscardingUserInterface m_ui; // the last to go: the editor may still ask
    Options m_options;
    QString m_folder;
    QString m_source;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<TFormDBEdit> m_form;

    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }

    void setUpProgram() {
        const QString common = path(QStringLiteral("common")) + QLatin1Char('/');
        QDir().mkpath(common);
        for (const char* list : {"todotype.itm", "todoname.itm", "todoprt.itm"}) {
            QFile file(common + QLatin1String(list));
            if (!file.open(QIODevice::WriteOnly))
                fail(QStringLiteral("%1 cannot be written").arg(file.fileName()));
        }
        m_config->CommonFilesPath = common;
        m_config->FirstRun = false;
        program().IsMainProgram = true;
        program().UserName = QStringLiteral("anna");
        program().SetConfiguration(m_config);
        setUserInterface(&m_ui);
    }

    // A layout element left out would make the showings measure less.
    void checkElements() const {
        int built = 0;
        for (const QWidget* child :
             m_form->LayoutPanelMainFields()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            built += IsVxLayCompo(child->objectName()) ? 1 : 0;
        if (built != m_options.elements)
            fail(QStringLiteral("%1 of %2 elements built").arg(built).arg(m_options.elements));
    }

    // One file of a batch as AddDocumentToTable hands it over: a new record
    // with the file's values, the editor in mode 2, the record dropped. The
    // editor's part is timed, and apart from it the events it posted (the
    // window's layout and painting), which run when the batch goes on.
    Showing showOnce() {
        VxDataSet& query = *m_dm->DocArchive()->QueryDoc();
        query.Append();
        query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Text"));
        query.FieldByName(QStringLiteral("FILENAME")).SetAsString(m_source);
        query.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Brief"));
        m_form->DBEditDataSource()->SetDataSet(&query);
        m_form->EditMode = demImport;
        m_form->ImportSource = 1;
        m_form->ImportFileName = m_source;
        m_form->ImportCount = 5;
        QElapsedTimer timer;
        timer.start();
        const TModalResult result = m_form->ShowModal();
        Showing showing;
        showing.editorMs = msSince(timer);
        if (result != mrNo)
            fail(QStringLiteral("the editor answered %1").arg(int(result)));
        m_form->ImportSource = 0;
        m_form->DBEditDataSource()->SetDataSet(nullptr);
        query.Cancel();
        timer.start();
        QApplication::processEvents();
        showing.eventsMs = msSince(timer);
        return showing;
    }

    void report(const std::vector<Showing>& showings, const Memory& before,
                const Memory& after) const {
        std::vector<double> times;
        std::vector<double> events;
        for (const Showing& showing : showings) {
            times.push_back(showing.editorMs);
            events.push_back(showing.eventsMs);
        }
        std::printf("Record editor: %d elements in the main panel, %d fields, mode 2\n",
                    m_options.elements, m_dm->DocArchive()->DBFields()->ItemCount());
        std::printf("%d showings (FormShow, shown, \"&Verwerfen\", close), in ms:\n",
                    int(times.size()));
        std::printf("%-22s %9s %9s\n", "", "median", "p90");
        std::printf("%-22s %9.3f %9.3f\n", "per showing", percentile(times, 0.5),
                    percentile(times, 0.9));
        std::printf("%-22s %9.3f %9.3f\n", "  posted events after", percentile(events, 0.5),
                    percentile(events, 0.9));
        std::printf("Boxes shown: %d (none expected)\n", m_ui.boxes);
        std::printf("Memory: peak %.1f MB (VmHWM), %.1f MB above the showings' start; "
                    "held after the showings %+.1f MB\n",
                    megabytes(after.peak), megabytes(after.peak - before.rss),
                    megabytes(after.rss - before.rss));
    }
};

} // namespace

int main(int argc, char** argv) {
    // A private HOME, XDG folders and registry hives: the editor must not read
    // or write the real user's settings.
    vxtest::TestEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_RecordEditor [--showings 1000] [--elements 40]\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    int code = 0;
    try {
        Benchmark(*options, folder.path()).run();
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        code = 1;
    }
    setUserInterface(nullptr);
    return code;
}
