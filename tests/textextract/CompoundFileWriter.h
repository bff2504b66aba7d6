#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes small OLE compound files for the readers' tests with libgsf's writer:
// root streams with the given bytes and, optionally, empty storages.
struct CompoundFileItem {
    QString name; // may begin with a control character ("\005SummaryInformation")
    QByteArray data;
    bool isStorage = false;
};

// False when libgsf cannot write the file.
bool writeCompoundFile(const QString& path, const QList<CompoundFileItem>& items);
