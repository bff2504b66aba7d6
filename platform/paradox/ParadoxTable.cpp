#include "platform/paradox/ParadoxTable.h"

#include "platform/paradox/PxlibTable.h"

#include <QDir>
#include <QFileInfo>

std::unique_ptr<ParadoxTable> ParadoxTable::Open(const QString& Folder, const QString& TableName) {
    const QString dbFile = FindFileIgnoringCase(Folder, TableName + QStringLiteral(".db"));
    if (dbFile.isEmpty())
        throw EParadoxError(QStringLiteral("Die Tabelle \"%1\" fehlt im Ordner \"%2\".")
                                .arg(TableName, QDir::toNativeSeparators(Folder)));
    // The memo file carries the name of the table file as found.
    const QString mbFile =
        FindFileIgnoringCase(Folder, QFileInfo(dbFile).completeBaseName() + QStringLiteral(".mb"));
    return std::make_unique<PxlibTable>(dbFile, mbFile);
}

int ParadoxTable::ColumnIndex(const QString& Name) const {
    const QList<ParadoxColumn>& columns = Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FindFileIgnoringCase(const QString& Folder, const QString& Name) {
    if (Folder.isEmpty()) // not the working folder
        return {};
    const QDir folder(Folder);
    if (QFileInfo(folder.filePath(Name)).isFile())
        return folder.filePath(Name);
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(Name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}
