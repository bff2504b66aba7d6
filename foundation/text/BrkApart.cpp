/*
 * Converts between BaseString and StringList through public fields, which the caller sets before
 * each call.
 */
#include "foundation/text/BrkApart.h"

TBrkApart::TBrkApart(QObject* owner)
    : QObject(owner) {}

void TBrkApart::BreakApart() {
    const Qt::SplitBehavior behavior = AllowEmptyString ? Qt::KeepEmptyParts : Qt::SkipEmptyParts;
    StringList =
        BreakString.isEmpty() ? QStringList{BaseString} : BaseString.split(BreakString, behavior);
    // Needed for the empty separator, where an empty BaseString becomes one empty part without
    // passing through split.
    if (!AllowEmptyString)
        StringList.removeAll(QString());
}

void TBrkApart::JoinTogether() {
    BaseString.clear();
    if (StringList.isEmpty())
        return;
    BaseString = StringList.first();
    // Skipped empty parts bring no separator: "a", "", "b" with ";" gives "a;b".
    for (qsizetype i = 1; i < StringList.size(); ++i) {
        if (!StringList.at(i).isEmpty() || AllowEmptyString)
            BaseString += BreakString + StringList.at(i);
    }
}
