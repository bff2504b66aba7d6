/*
 * Passes the connection's table names to the modal string picker and drops its selection unless OK
 * was chosen.
 */
#include "foundation/widgets/VxDBUtilSelect.h"

#include "platform/data/DbConnection.h"
#include "foundation/widgets/SelectString.h"

QString SelectTableName(DbConnection& connection) {
    QString selected;
    if (!SelectStringFromList(QStringLiteral("Tabelle auswählen"), connection.tableNames(),
                              selected))
        return {};
    return selected;
}
