#pragma once

#include <QString>
#include <QWidget>

// A hint holds the tool tip before "|" and the status-bar text after it; a
// hint without "|" serves as both.
inline void setHint(QWidget* widget, const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}
