#include "platform/paradox/ParadoxTable.h"

// Placeholder until the pxlib reader lands.
std::unique_ptr<ParadoxTable> ParadoxTable::Open(const QString&, const QString& TableName) {
    throw EParadoxError(QStringLiteral("Tabelle %1 kann nicht gelesen werden.").arg(TableName));
}

int ParadoxTable::ColumnIndex(const QString& Name) const {
    const QList<ParadoxColumn>& columns = Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FindFileIgnoringCase(const QString&, const QString&) {
    return {};
}
