#include "mainwindow/todo/LeadTime.h"

#include "platform/core/Exception.h"

LeadTime ParseLeadTime(const QString& Text) {
    if (Text.trimmed().isEmpty())
        return {};
    throw Exception(QStringLiteral("\"%1\" ist keine gültige Zeitangabe.").arg(Text));
}

QDateTime ReminderTime(const QDateTime& TodoDate, const LeadTime& Lead) {
    Q_UNUSED(Lead)
    return TodoDate;
}

QString LeadTimeText(qint64 Minutes) {
    return QString::number(Minutes);
}

QString LeadTimeText(const QDateTime& TodoDate, const QDateTime& HintDate) {
    Q_UNUSED(TodoDate)
    Q_UNUSED(HintDate)
    return {};
}
