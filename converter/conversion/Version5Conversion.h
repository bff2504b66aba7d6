#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class DbConnection;
class ParadoxTable;
class TApplDatabase;
class TVxArchive;
class VxDataSet;

// The conversion of a version-5 archive folder into a new, empty archive
// (an SQLite file or a ".vxcs" naming a MariaDB archive), without widgets:
// the program's window and the tests follow it through the callbacks.
// Rows are written through plain data sets on the archive's connection, so
// no record handler of the archive runs: DOCIDs, file names and the
// full-text tables keep their version-5 values.
class Version5Conversion {
public:
    // Folder ends in "/".
    Version5Conversion(const QString& Folder, const QString& ArchiveFile);
    ~Version5Conversion();
    Version5Conversion(const Version5Conversion&) = delete;
    Version5Conversion& operator=(const Version5Conversion&) = delete;

    std::function<void(const QString& Text)> OnLog;
    std::function<void(int Maximum)> OnProgressMaximum;
    std::function<void(int Count)> OnProgressStep;
    // Called about every 100 ms of work (and where the window must repaint).
    std::function<void()> OnProcessEvents;

    // The whole conversion. Every error ends it with the error banner and the
    // message in the log, the archive closed and an error box; what was
    // written stays. True only when it ran to the end ("Converted" written).
    bool Convert();
    // Copies every row of the version-5 table into the archive's table of
    // that name; a row that fails is logged and skipped. The number of rows
    // written. A table missing on either side raises.
    int CopyTable(const QString& Table);
    // The version-5 table's record count; -1 when it cannot be read.
    int SourceRecordCount(const QString& Table) const;

    // What the run wrote, for the window's summary: the tables copied
    // (DOCUMENT and the tables after it), their rows, the documents among
    // them, and the log's warnings (lines beginning with "***" or saying
    // that something "konnte nicht" be taken).
    struct Totals {
        int Tables = 0;
        int Records = 0;
        int Documents = 0;
        int Warnings = 0;
    };
    const Totals& Written() const { return m_totals; }

    const QString& Folder() const { return m_folder; }
    const QString& ArchiveFile() const { return m_archiveFile; }
    TVxArchive& Archive() { return *m_archive; }

private:
    void convertSteps();
    void addNonStandardColumns(const ParadoxTable& Source);
    void copyDocuments();
    void moveRtfText();
    std::unique_ptr<VxDataSet> openDestination(const QString& Table);

    // Rows go in transactions of BatchSize, each row in a savepoint of its
    // own, so that a failing row is undone alone.
    void beginRows();
    void writeRow(const std::function<void()>& Work);
    void endRows();
    void keepWrittenRows() noexcept;

    void log(const QString& Text);
    // Logs and keeps the damage of a version-5 table whose records are read.
    void noteDamage(const ParadoxTable& Table);
    void step(int Count);
    void processEvents(bool Now = false);

    QString m_folder;
    QString m_archiveFile;
    std::unique_ptr<TApplDatabase> m_applDatabaseDummy;
    std::unique_ptr<TVxArchive> m_archive;
    bool m_archiveKeepsRtfInDocument = true;
    QStringList m_damage;
    int m_rowsInTransaction = 0;
    Totals m_totals;
    QElapsedTimer m_sinceEvents;
};
