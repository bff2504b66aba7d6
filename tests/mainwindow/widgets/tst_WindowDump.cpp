// Temporary: dumps the window's menus, bars, actions and widgets (not committed).
#include "mainwindow/widgets/FormVxMain.h"

#include "mainwindow/actions/ActionRegistry.h"

#include "tests/mainwindow/support/MainWindowFixture.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>

using namespace vxtest;

namespace {
// One line for each action, with flags as 1 or 0. The pair after chk= is checkable, then checked:
// a toggle that is up gives chk=1/0, a plain command chk=0/0. Separators become dashes, so their
// place in a menu stays visible.
QString actionLine(const QAction* a) {
    if (a->isSeparator())
        return QStringLiteral("----");
    return QStringLiteral("%1 [%2] sc=%3 vis=%4 en=%5 chk=%6/%7 tip=%8 st=%9")
        .arg(a->text(), a->objectName(), a->shortcut().toString())
        .arg(a->isVisible()).arg(a->isEnabled()).arg(a->isCheckable()).arg(a->isChecked())
        .arg(a->toolTip(), a->statusTip());
}
// Writes a submenu right below the action that opens it, two blanks deeper for each level; depth 2
// starts at four blanks.
void dumpMenu(QTextStream& out, const QMenu* menu, int depth) {
    for (QAction* a : menu->actions()) {
        out << QString(depth * 2, u' ') << actionLine(a) << "\n";
        if (a->menu())
            dumpMenu(out, a->menu(), depth + 1);
    }
}
// Climbs from the object to root, which is left out, and puts each parent in front. Unnamed
// objects show their class: "ok" in an unnamed QWidget inside "bar" gives bar/<QWidget>/ok.
QString pathOf(const QObject* o, const QObject* root) {
    QStringList parts;
    for (; o && o != root; o = o->parent())
        parts.prepend(o->objectName().isEmpty() ? QStringLiteral("<%1>").arg(o->metaObject()->className()) : o->objectName());
    return parts.join(u'/');
}
void dump(TFormVxMain& w, const QString& file) {
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&f);
    out << "TITLE " << w.windowTitle() << "\n";
    for (QToolBar* bar : w.findChildren<QToolBar*>()) {
        // isHidden() tells whether the bar itself was hidden, whatever the state of its parents;
        // isVisible() would mix the two.
        out << "TOOLBAR " << bar->objectName() << " '" << bar->windowTitle() << "' area=" << w.toolBarArea(bar)
            << " vis=" << !bar->isHidden() << "\n";
        for (QAction* a : bar->actions())
            out << "  " << actionLine(a) << "\n";
        if (auto* mb = bar->findChild<QMenuBar*>())
            for (QAction* a : mb->actions()) {
                out << "  MENU " << actionLine(a) << "\n";
                if (a->menu())
                    dumpMenu(out, a->menu(), 2);
            }
    }
    QStringList menus;
    // Unnamed menus are left out because the loop below finds each menu again by its name.
    for (QMenu* m : w.findChildren<QMenu*>())
        if (!m->objectName().isEmpty())
            menus << m->objectName();
    menus.sort();
    for (const QString& name : menus) {
        QMenu* m = w.findChild<QMenu*>(name);
        out << "POPUP " << name << " '" << m->title() << "'\n";
        dumpMenu(out, m, 1);
    }
    // Puts the state of the action next to the answer of the registry (rvis, ren), so that a
    // difference between the two shows on one line.
    for (QAction* a : w.Actions().List().Actions())
        out << "ACTION " << actionLine(a) << " rvis=" << w.Actions().IsActionVisible(a->objectName())
            << " ren=" << w.Actions().IsActionEnabled(a->objectName()) << "\n";
    QStringList widgets;
    for (QObject* o : w.findChildren<QObject*>()) {
        // Menus and actions have their own sections above; unnamed objects appear only as parents
        // within a path.
        if (o->objectName().isEmpty() || qobject_cast<QAction*>(o) || qobject_cast<QMenu*>(o))
            continue;
        QString line = pathOf(o, &w) + QStringLiteral(" : ") + QLatin1String(o->metaObject()->className());
        if (auto* wd = qobject_cast<QWidget*>(o))
            line += QStringLiteral(" hidden=%1 tip=%2").arg(wd->isHidden()).arg(wd->toolTip());
        if (auto* t = qobject_cast<QTimer*>(o))
            line += QStringLiteral(" interval=%1 single=%2").arg(t->interval()).arg(t->isSingleShot());
        widgets << line;
    }
    // Sorted, so that two dumps can be compared line by line whatever order the objects were
    // created in.
    widgets.sort();
    for (const QString& line : widgets)
        out << "OBJ " << line << "\n";
}
} // namespace

class TestWindowDump : public QObject {
    Q_OBJECT
    QTemporaryDir m_templates;
private Q_SLOTS:
    void initTestCase() { QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp"))); }
    // Writes one dump before DelayedStartUp() and one after it, so that comparing them shows what
    // start-up changes. It checks nothing about the content. The folder is declared first and so
    // outlives the data module and the window.
    void testDump() {
        auto folder = newWindowCase(m_templates);
        auto config = caseConfiguration(folder->path());
        config->DocDataBase = folder->filePath(QStringLiteral("archive.vxp"));
        config->LoadAllRecords = true;
        program().SetConfiguration(config);
        auto dm = std::make_unique<TDModul>();
        auto w = std::make_unique<TFormVxMain>(*dm, QStringList());
        w->resize(1000, 700);
        w->show();
        // Runs the event loop for a moment, so that events posted by show() are handled before the
        // dump.
        QTest::qWait(50);
        // A prefix for file names, not a folder: the default gives /tmp/dump-created.txt and
        // /tmp/dump-started.txt.
        const QString out = qEnvironmentVariable("DUMP_OUT", QStringLiteral("/tmp/dump"));
        dump(*w, out + QStringLiteral("-created.txt"));
        w->DelayedStartUp();
        // Brings the action states up to date, so that the second dump doesn't show those from
        // before start-up.
        w->Actions().UpdateActions();
        QTest::qWait(50);
        dump(*w, out + QStringLiteral("-started.txt"));
        scriptedUi().clear();
        endWindowCase(w, dm);
    }
};

VX_TEST_MAIN_WIDGETS(TestWindowDump)
#include "tst_WindowDump.moc"
