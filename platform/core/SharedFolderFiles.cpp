/*
 * Takes the parent folder's group write bit as the sign of sharing, and only adds permissions,
 * never removing one.
 */
#include "platform/core/SharedFolderFiles.h"

#include <QFile>
#include <QFileInfo>

void shareWithFolderGroup(const QString& filePath) {
    const QFileInfo folder(QFileInfo(filePath).absolutePath());
    if (folder.permissions() & QFileDevice::WriteGroup)
        QFile::setPermissions(filePath, QFile::permissions(filePath) | QFileDevice::ReadGroup |
                                            QFileDevice::WriteGroup);
}
