#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <dlfcn.h>

namespace vxtest {

// SANE's "test" backend as the only scanner of the test program: a private
// SANE_CONFIG_DIR in folder with a dll.conf naming "test" and a test.conf of
// the backend's defaults (two devices "test:0" and "test:1", 50 dpi, an 80 x
// 100 mm page) followed by Lines, each "option value" as test.conf writes
// them (`mode Color`, `test-picture "Color pattern"`, `read-status-code
// "SANE_STATUS_JAMMED"`). The backend reads test.conf when SANE is set up,
// so a rewrite takes effect at the next listing or scan. True when written.
inline bool useSaneTestBackend(const QString& folder, const QStringList& lines = {}) {
    QFile dll(QDir(folder).filePath(QStringLiteral("dll.conf")));
    QFile test(QDir(folder).filePath(QStringLiteral("test.conf")));
    if (!dll.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !test.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    dll.write("test\n");
    QStringList conf = {QStringLiteral("number_of_devices 2"),
                        QStringLiteral("mode Gray"),
                        QStringLiteral("depth 8"),
                        QStringLiteral("resolution_min 1.0"),
                        QStringLiteral("resolution_max 1200.0"),
                        QStringLiteral("resolution_quant 1.0"),
                        QStringLiteral("resolution 50.0"),
                        QStringLiteral("test-picture \"Solid black\""),
                        QStringLiteral("read-status-code \"Default\""),
                        QStringLiteral("geometry_min 0.0"),
                        QStringLiteral("geometry_max 200.0"),
                        QStringLiteral("geometry_quant 1.0"),
                        QStringLiteral("tl_x 0.0"),
                        QStringLiteral("tl_y 0.0"),
                        QStringLiteral("br_x 80.0"),
                        QStringLiteral("br_y 100.0")};
    conf += lines;
    test.write(conf.join(QLatin1Char('\n')).toUtf8() + '\n');
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder));
    // SANE unloads its backends when it is taken down. The test backend keeps
    // the buffer of a reader thread that a cancel stopped; held loaded here,
    // its module is named in the sanitizer build's leak report, where that
    // leak is suppressed.
    static void* const backend = [] {
        for (const QString& lib :
             {QStringLiteral("/usr/lib/x86_64-linux-gnu"),
              QStringLiteral("/usr/lib/aarch64-linux-gnu"), QStringLiteral("/usr/lib")}) {
            const QString file = lib + QStringLiteral("/sane/libsane-test.so.1");
            if (QFile::exists(file))
                return dlopen(QFile::encodeName(file).constData(), RTLD_NOW);
        }
        return static_cast<void*>(nullptr);
    }();
    Q_UNUSED(backend)
    return true;
}

} // namespace vxtest
