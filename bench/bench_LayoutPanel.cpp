// The layout panels of an archive: a generated layout file (400 elements by
// default) over a real SQLite archive with fields of every edit style and
// their pick lists, built into the main window's search panel and the record
// editor's three entry panels (bound to the open document query), then
// destroyed again, as every opening and closing of an archive does. Prints
// the time of one build and destroy of all four panels (median and p90 of the
// rounds), the two halves apart, and the memory.
// Just reports: a missed aim fails nothing.
//
//   bench_LayoutPanel [--elements 400] [--rounds 100]

#include "BenchMeasure.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "entry/layout/LayoutFile.h"
#include "entry/panel/LayoutPanel.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Exception.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

constexpr int kPanels = 4;
constexpr int kCustomFields = 40;
constexpr int kDocuments = 20;
constexpr int kWarmUpRounds = 3;
// The record editor's fixed button that its main panel's section positions.
const QString kFixedButton = QStringLiteral("BtnChoiceLists");

const QString kSearchSection = QStringLiteral("FormMain.PanelSearchFields");
const QStringList kEditSections{QStringLiteral("FormDBEdit.PanelMainFields"),
                                QStringLiteral("FormDBEdit.TabShDrawing"),
                                QStringLiteral("FormDBEdit.TabShOther")};

// The edit styles of the generated fields, in turn: plain, lists, trees,
// check box, memo, date, time.
const int kStyles[] = {esEdit, esComboList, esComboListOnly, esTreeCombo, esTreeComboOnly,
                       esEdit, esCheckBox,  esMemo,          esDate,      esTime};

[[noreturn]] void fail(const QString& message) {
    throw Exception(message);
}

// ---- The archive ---------------------------------------------------------------------------

QString customField(int i) {
    return QStringLiteral("FELD%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// A flat list of 30 entries or a tree of 20 customers with 10 projects each.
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

// A new archive with the generated fields and their stored pick lists, a
// pick list for PROJECT, and a few documents for the bound controls to show.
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
    // The document query takes the new columns when the archive opens again.
    archive.Close();
    archive.Open();
    VxDataSet& documents = *archive.QueryDoc();
    for (int doc = 1; doc <= kDocuments; ++doc) {
        documents.Append();
        documents.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
        documents.FieldByName(QStringLiteral("NAME"))
            .SetAsString(QStringLiteral("Dokument %1").arg(doc));
        documents.FieldByName(QStringLiteral("PROJECT"))
            .SetAsString(QStringLiteral("Kunde %1\\Projekt 1").arg(doc));
        documents.FieldByName(customField(1)).SetAsString(QStringLiteral("Eintrag 3 von Feld 2"));
        documents.Post();
    }
    archive.Close();
}

// ---- The layout ----------------------------------------------------------------------------

// The data fields the panels show: every visible field of the archive that has
// an element in a panel of that kind.
QStringList layoutFields(const TVxDBFields& fields, const LayoutFile& file) {
    QStringList names;
    for (int i = 0; i < fields.ItemCount(); ++i) {
        const TVxDBField& field = *fields.Items(i);
        if (field.Visible &&
            LayoutTypePart(field.EditStyle, field.FieldName, file.LayoutPanelType()))
            names << field.FieldName;
    }
    return names;
}

QString position(int left, int top, int width, int height) {
    return QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height);
}

// One panel's section of Elements elements, written as the designer writes
// them: a framing bevel, then rows of a caption and an entry element in three
// columns, a line and a free text after every fifth row; the fields in turn
// from Offset on. Keys are numbered per type across the file (Numbers), as
// the designer names them unique in their window.
void writeSection(QFile& out, LayoutFile& file, const QStringList& fields, int elements, int offset,
                  QHash<int, int>& numbers) {
    QList<std::pair<QString, QString>> lines;
    const auto add = [&](int typeNo, const QString& line) {
        if (line.isEmpty())
            fail(QStringLiteral("no line for type %1").arg(typeNo));
        lines.append({QStringLiteral("VxLayCompo_%1_%2").arg(typeNo).arg(++numbers[typeNo]), line});
    };
    add(520, file.BuildLayoutLine(520, {}, false, position(4, 4, 900, 2000)));
    int row = 0;
    int field = offset;
    while (lines.size() < elements) {
        const int top = 8 + row * 26;
        if (row % 5 == 4) {
            add(522, file.BuildLayoutLine(522, {}, false, position(8, top, 880, 4)));
            if (lines.size() < elements)
                add(501, file.BuildLayoutLine(501, QStringLiteral("Abschnitt %1").arg(row / 5 + 1),
                                              true, position(8, top + 6, 200, 16)));
            ++row;
            continue;
        }
        for (int column = 0; column < 3 && lines.size() + 1 < elements; ++column) {
            const QString name = fields.at(field++ % fields.size());
            const int left = 8 + column * 300;
            add(1, file.BuildLayoutLine(1, name, true, position(left, top + 3, 90, 16)));
            // Type 10 stands for any data element: the line takes the field's type.
            const QString line =
                file.BuildLayoutLine(10, name, false, position(left + 100, top, 180, 21));
            add(line.section(QLatin1Char(','), 1, 1).toInt(), line);
        }
        ++row;
    }
    out.write(QStringLiteral("\r\n[%1]\r\nColor=clBtnFace\r\n").arg(file.IniSection()).toUtf8());
    if (file.IniSection() == kEditSections.first())
        out.write((kFixedButton + QStringLiteral("=(default),0,910,8,21,21,,,,,,0\r\n")).toUtf8());
    for (const auto& [key, line] : lines)
        out.write((key + u'=' + line + QStringLiteral("\r\n")).toUtf8());
}

void writeLayout(const QString& fileName, const TVxDBFields& fields, int elements) {
    QFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("%1 cannot be written").arg(fileName));
    out.write("[Options]\r\nLabelAutoSize=0\r\n\r\n[DesignedPixelsPerInch]\r\n");
    for (const QString& section : QStringList{kSearchSection} + kEditSections)
        out.write((section + QStringLiteral("=96\r\n")).toUtf8());
    const int perPanel = elements / kPanels;
    QHash<int, int> numbers;
    for (int panel = 0; panel < kPanels; ++panel) {
        const QString section = panel == 0 ? kSearchSection : kEditSections.at(panel - 1);
        LayoutFile file(fileName, section, panel == 0 ? lptSearchFields : lptEditFields, 96,
                        LayoutFieldsOf(fields));
        const int count = panel == kPanels - 1 ? elements - 3 * perPanel : perPanel;
        writeSection(out, file, layoutFields(fields, file), count, panel * 7, numbers);
    }
}

// ---- The run -------------------------------------------------------------------------------

struct Options {
    int elements = 400;
    int rounds = 100;
};

std::optional<Options> parseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        bool ok = i + 1 < arguments.size();
        const int value = ok ? arguments.at(i + 1).toInt(&ok) : 0;
        if (!ok || value <= 0)
            return std::nullopt;
        if (argument == QLatin1String("--elements"))
            options.elements = std::max(value, kPanels * 2);
        else if (argument == QLatin1String("--rounds"))
            options.rounds = value;
        else
            return std::nullopt;
        ++i;
    }
    return options;
}

struct Round {
    double createMs = 0;
    double destroyMs = 0;
    double totalMs() const { return createMs + destroyMs; }
};

class Benchmark {
public:
    Benchmark(const Options& options, const QString& folder)
        : m_options(options)
        , m_folder(folder)
        , m_config(std::make_shared<TConfiguration>(false)) {}

    void run() {
        setUpProgram();
        const QString archiveFile = path(QStringLiteral("Layout.vxp"));
        makeArchive(archiveFile, *m_types);
        m_archive.SetApplDatabase(m_types.get());
        m_archive.SetDatabaseName(archiveFile);
        m_archive.Open();
        m_docSource.SetDataSet(m_archive.QueryDoc());
        const QString layoutFile = path(QStringLiteral("Layout.lay"));
        writeLayout(layoutFile, *m_archive.DBFields(), m_options.elements);
        makeWindows(layoutFile);

        for (int round = 0; round < kWarmUpRounds; ++round)
            buildAndDestroy();
        const Memory before = memoryBaseline();
        std::vector<Round> rounds;
        for (int round = 0; round < m_options.rounds; ++round)
            rounds.push_back(buildAndDestroy());
        const Memory after = memory();
        malloc_trim(0);
        report(rounds, before, after, memory());
    }

private:
    Options m_options;
    QString m_folder;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TApplDatabase> m_types;
    TVxArchive m_archive;
    DataSource m_docSource;
    std::unique_ptr<QWidget> m_formMain;
    std::unique_ptr<QDialog> m_formDBEdit;
    QList<TLayoutPanel*> m_panels;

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
        m_types = std::make_unique<TApplDatabase>();
        m_types->SetDatabaseName(path(QStringLiteral("Typen.apl")));
        if (!m_types->CreateNewDatabase())
            fail(QStringLiteral("the type database cannot be created"));
        m_types->Open();
        VxDataSet& appl = *m_types->TableAppl();
        appl.Append();
        appl.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
        appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("O"));
        appl.Post();
    }

    TLayoutPanel* addPanel(QWidget& form, const QString& section, TLayoutPanelType type,
                           const QString& layoutFile) {
        auto* panel = new TLayoutPanel(&form);
        panel->setObjectName(section.section(QLatin1Char('.'), 1));
        panel->setGeometry(0, 0, 1000, 800);
        panel->DocArchive = &m_archive;
        panel->DocDataSource = &m_docSource;
        panel->IniSection = section;
        panel->LayoutPanelType = type;
        panel->LayoutFile = layoutFile;
        panel->ScreenPixelsPerInch = 96;
        m_panels.append(panel);
        return panel;
    }

    // The main window with its search panel (whose values are remembered) and
    // the record editor with its three entry panels and a fixed button, both
    // shown as the program shows them.
    void makeWindows(const QString& layoutFile) {
        m_formMain = std::make_unique<QWidget>();
        m_formMain->setObjectName(QStringLiteral("FormMain"));
        addPanel(*m_formMain, kSearchSection, lptSearchFields, layoutFile)
            ->SetRegistryPath(QStringLiteral("Software\\Bench\\Edit.Text\\Main\\SearchFields"));
        m_formDBEdit = std::make_unique<QDialog>();
        m_formDBEdit->setObjectName(QStringLiteral("FormDBEdit"));
        for (const QString& section : kEditSections) {
            TLayoutPanel* panel = addPanel(*m_formDBEdit, section, lptEditFields, layoutFile);
            if (section == kEditSections.first()) {
                auto* button = new QPushButton(QStringLiteral("..."), panel);
                button->setObjectName(kFixedButton);
            }
        }
        for (QWidget* form : {m_formMain.get(), static_cast<QWidget*>(m_formDBEdit.get())}) {
            form->resize(1000, 800);
            form->show();
        }
        QApplication::processEvents();
    }

    // An element left out silently would make the rounds measure less: every
    // round must build all of them.
    void checkAllBuilt() const {
        int built = 0;
        for (const TLayoutPanel* panel : std::as_const(m_panels))
            for (const QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                built += IsVxLayCompo(child->objectName()) ? 1 : 0;
        if (built != m_options.elements)
            fail(QStringLiteral("%1 of %2 elements built").arg(built).arg(m_options.elements));
    }

    // One archive closing and opening again: all four panels built, then
    // destroyed. Deferred deletions and the events the builds posted run
    // between the rounds, outside the time.
    Round buildAndDestroy() {
        Round round;
        QElapsedTimer timer;
        timer.start();
        for (TLayoutPanel* panel : std::as_const(m_panels))
            panel->CreateLayout();
        round.createMs = msSince(timer);
        checkAllBuilt();
        timer.start();
        for (TLayoutPanel* panel : std::as_const(m_panels))
            panel->DestroyLayout();
        round.destroyMs = msSince(timer);
        QApplication::processEvents();
        return round;
    }

    void report(const std::vector<Round>& rounds, const Memory& before, const Memory& after,
                const Memory& trimmed) const {
        std::vector<double> total;
        std::vector<double> create;
        std::vector<double> destroy;
        for (const Round& round : rounds) {
            total.push_back(round.totalMs());
            create.push_back(round.createMs);
            destroy.push_back(round.destroyMs);
        }
        std::printf("Layout panels: %d elements in %d sections, %d documents, %d fields\n",
                    m_options.elements, kPanels, kDocuments, m_archive.DBFields()->ItemCount());
        std::printf("%d rounds of CreateLayout and DestroyLayout of all four panels, in ms:\n",
                    int(rounds.size()));
        std::printf("%-22s %9s %9s\n", "", "median", "p90");
        std::printf("%-22s %9.2f %9.2f\n", "build + destroy", percentile(total, 0.5),
                    percentile(total, 0.9));
        std::printf("%-22s %9.2f %9.2f\n", "  build", percentile(create, 0.5),
                    percentile(create, 0.9));
        std::printf("%-22s %9.2f %9.2f\n", "  destroy", percentile(destroy, 0.5),
                    percentile(destroy, 0.9));
        std::printf("Memory: peak %.1f MB (VmHWM), %.1f MB above the rounds' start; "
                    "held after the rounds %+.1f MB\n",
                    megabytes(after.peak), megabytes(after.peak - before.rss),
                    megabytes(trimmed.rss - before.rss));
    }
};

} // namespace

int main(int argc, char** argv) {
    // A private HOME, XDG folders and registry hives: the panels must not
    // read or write the real user's search values.
    vxtest::TestEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_LayoutPanel [--elements 400] [--rounds 100]\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    try {
        Benchmark(*options, folder.path()).run();
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
