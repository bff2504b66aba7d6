#pragma once

#include <QString>

// A hint holds the tool tip before "|" and the status-bar text after it; a
// hint without "|" serves as both. For widgets and actions alike.
template <class Target> void setHint(Target* target, const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    target->setToolTip(bar < 0 ? hint : hint.left(bar));
    target->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}
