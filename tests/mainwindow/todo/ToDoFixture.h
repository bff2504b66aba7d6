#pragma once

#include "tests/mainwindow/support/MainWindowFixture.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/data/DbConnection.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace vxtest {

// A to-do case on a real SQLite archive: a data module on copies of the
// template databases, both open, the archive's clock fixed at Now, the user
// "anna", and an owner window standing in for the main window. Documents 1
// ("Angebot") and 2 ("Rechnung") exist; cases add their own to-dos.
class ToDoCase {
public:
    static QDateTime Now() { return {QDate(2026, 3, 27), QTime(10, 0)}; }

    // Made once per test program.
    static bool makeTemplates(const QTemporaryDir& templates) {
        if (!makeTemplateDatabases(templates.path(), QStringLiteral("archive.vxp")))
            return false;
        runSqliteStatements(
            templates.filePath(QStringLiteral("archive.vxp")),
            {QStringLiteral(
                "INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, USERNAME) VALUES "
                "(1, 'Angebot', 'Text', 'D', 'anna'), (2, 'Rechnung', 'Text', 'D', 'anna')")});
        return true;
    }

    // Tune changes the settings before the databases open (for example the
    // reminder interval). False when the case could not be made.
    bool start(const QTemporaryDir& templates,
               const std::function<void(TConfiguration&)>& Tune = {}) {
        clock = Now();
        documentsOpened = 0;
        dir = newWindowCase(templates);
        if (!dir)
            return false;
        config = caseConfiguration(dir->path());
        config->DocDataBase = dir->filePath(QStringLiteral("archive.vxp"));
        // No reminder fires on its own unless a case asks for it.
        config->TimerFistInterval = 3600000;
        if (Tune)
            Tune(*config);
        dm = std::make_unique<TDModul>();
        program().SetConfiguration(config);
        owner = std::make_unique<QWidget>();
        SetToDoMainWindow({owner.get(), [this] { ++documentsOpened; }, {}});
        dm->ApplDatabase()->SetDatabaseName(config->ApplDataBase);
        dm->ApplDatabase()->Open();
        archive().SetDatabaseName(config->DocDataBase);
        archive().Open();
        archive().Clock = [this] { return clock; };
        return archive().IsConnected();
    }

    // The texts shown that no case expected, empty when none; everything goes.
    QString end() {
        SetToDoMainWindow({});
        owner.reset();
        const QString unexpected = endWindowCase(owner, dm);
        dir.reset();
        return unexpected;
    }

    TVxArchive& archive() const { return *dm->DocArchive(); }
    DbConnection& connection() const { return *archive().Connection(); }

    // A to-do row written straight into TODO.
    struct Todo {
        int TodoID = 0;
        int DocID = 0;
        QString Name = QStringLiteral("Anrufen");
        QString User = QStringLiteral("anna");
        QString Creator = QStringLiteral("anna");
        bool Private = false;
        bool Reminder = false;
        QDateTime TodoDate = Now();
        QDateTime HintDate = Now();
        QString Type = QStringLiteral("Telefonat");
        QString Priority = QStringLiteral("Mittel");
    };
    void addTodo(const Todo& Row) {
        connection().execute(
            QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME, USERNAME, CREATORNAME, "
                           "PRIVAT, HINTPOPUP, TODODATE, HINTDATE, TODOTYPE, PRIORITY, PERIOD) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
            {Row.TodoID, Row.DocID, Row.Name, Row.User, Row.Creator,
             Row.Private ? QStringLiteral("T") : QStringLiteral("F"),
             Row.Reminder ? QStringLiteral("T") : QStringLiteral("F"), Row.TodoDate, Row.HintDate,
             Row.Type, Row.Priority, QStringLiteral("5 Minuten")});
    }
    // A value of the to-do's row as stored.
    QVariant stored(int TodoID, const QString& Column) const {
        return connection().scalar(
            QStringLiteral("SELECT %1 FROM TODO WHERE TODOID = ?").arg(Column), {TodoID});
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<TConfiguration> config;
    std::unique_ptr<TDModul> dm;
    std::unique_ptr<QWidget> owner;
    QDateTime clock = Now();
    int documentsOpened = 0; // the main window's open action, as the links ran it
};

} // namespace vxtest
