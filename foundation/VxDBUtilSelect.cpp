// The one routine of the SQL helpers that shows a window.
#include "VxDBUtil.h"

#include "DbConnection.h"
#include "SelectString.h"

QString SelectTableName(DbConnection& connection) {
    QString selected;
    if (!SelectStringFromList(QStringLiteral("Tabelle auswählen"), connection.tableNames(),
                              selected))
        return {};
    return selected;
}
