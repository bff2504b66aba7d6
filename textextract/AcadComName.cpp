/*
 * Finds the COM name under which AutoCAD is registered, by testing for CLSID keys below the
 * classes root. The first call of GetAcadComName searches under a mutex, and later calls return
 * the kept name until ResetAcadComName empties it. A failed search keeps the default name, so it
 * isn't repeated either.
 */
#include "textextract/FileConverter.h"

#include "foundation/program/ErrorLog.h"
#include "platform/core/Registry.h"

#include <QMutex>

namespace {

const QString DefaultAcadComName = QStringLiteral("AutoCAD.Application");

// The name found, kept for the program's run; empty until the first call.
struct AcadComNameCache {
    QMutex mutex;
    QString name;
};

AcadComNameCache& cache() {
    static AcadComNameCache instance;
    return instance;
}

// The generic name first, then the versions from the newest down.
QString registeredAcadComName() {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::ClassesRoot);
    if (registry.keyExists(DefaultAcadComName + QStringLiteral("\\CLSID")))
        return DefaultAcadComName;
    // Of several registered versions the newest wins: with 24 and 22 present,
    // "AutoCAD.Application.24" is returned.
    for (int version = 25; version >= 11; --version) {
        const QString name = DefaultAcadComName + u'.' + QString::number(version);
        if (registry.keyExists(name + QStringLiteral("\\CLSID")))
            return name;
    }
    return DefaultAcadComName;
}

} // namespace

QString GetAcadComName() {
    AcadComNameCache& kept = cache();
    QMutexLocker lock(&kept.mutex);
    if (!kept.name.isEmpty())
        return kept.name;
    kept.name = DefaultAcadComName;
    try {
        kept.name = registeredAcadComName();
    } catch (const Exception&) {
        WriteErrorLog(
            QStringLiteral("Exception in GetAcadComName, auf AutoCAD.Application gesetzt"));
        kept.name = DefaultAcadComName;
    }
    // The copy is made before the lock is released.
    return kept.name;
}

void ResetAcadComName() {
    AcadComNameCache& kept = cache();
    QMutexLocker lock(&kept.mutex);
    kept.name.clear();
}
