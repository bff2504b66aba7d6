/*
 * Checks a new entry of a backslash-separated pick list path and builds the path of a tree node's
 * ancestors that this check needs.
 */
#include "foundation/widgets/PickListEditing.h"

#include "foundation/program/ProgramTexts.h"
#include "platform/core/UserInterface.h"

#include <QTreeWidgetItem>

namespace {
const QChar PickListDelimiter = u'\\';
}

bool ValidatePickListItem(const QString& ParentPath, const QString& Entry, int MaxLength) {
    if (Entry.contains(PickListDelimiter)) {
        MessageDlg(formatText(rsInvalidCharacter, {QString(PickListDelimiter)}), mtError, mbOK);
        return false;
    }
    // ParentPath already ends with its delimiter, so nothing is added for it: "A\B\" and "Cde"
    // make 4 + 3 = 7 characters, accepted for a MaxLength of 7 and refused for 6.
    if (MaxLength > 0 && ParentPath.size() + Entry.size() > MaxLength) {
        MessageDlg(formatText(u"Das Datenbankfeld hat eine maximale Länge von %d Zeichen. Der "
                              u"eingegebene Eintrag ist zu lang.",
                              {MaxLength}),
                   mtError, mbOK);
        return false;
    }
    return true;
}

QString GetPickListParentPath(const QTreeWidgetItem* Node) {
    QString path;
    if (!Node)
        return path;
    // Climbs from the parent to the top, prepending each text; the node's own text is left out.
    for (const QTreeWidgetItem* parent = Node->parent(); parent; parent = parent->parent())
        path.prepend(parent->text(0) + PickListDelimiter);
    return path;
}
