/*
 * Cuts paths at the last "/" and the last "."; both extension functions take the cut from one
 * helper, so their two results joined give the whole path again.
 */
#include "foundation/files/PathParts.h"

#include "platform/core/NativePath.h"

namespace {

qsizetype extensionStart(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // A search without a hit gives -1: "a.doc" has dot 1 and slash -1, while "a.b/c" has dot 1
    // before slash 3 and so no extension.
    return dot > path.lastIndexOf(u'/') ? dot : -1;
}

} // namespace

QString nativeFormOf(const QString& path) {
    return isWindowsDrivePath(path) || isUncPath(path) ? toNativePath(path) : path;
}

QString fileNamePart(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString folderPart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString extensionOfPath(const QString& path) {
    const qsizetype dot = extensionStart(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString pathWithoutExtension(const QString& path) {
    const qsizetype dot = extensionStart(path);
    return dot < 0 ? path : path.left(dot);
}
