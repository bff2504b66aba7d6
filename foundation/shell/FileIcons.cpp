/*
 * Finds icons for files in two separate ways. An icon that a file holds itself is decoded from its
 * images or, for a desktop entry, looked up through its Icon key, and is scaled to the size asked
 * for. An icon for a kind of file goes from the file name to a MIME type, from there to an index
 * in one process-wide list, and from the index to a QIcon. Both ways call ensureIconTheme before
 * they ask the theme, and one mutex guards the list's hash and icons together.
 */
#include "foundation/shell/FileIcons.h"

#include "platform/core/DesktopEntry.h"
#include "platform/core/NativePath.h"
#include "foundation/shell/ShellTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeType>
#include <QMutexLocker>
#include <QPainter>
#include <QStandardPaths>

namespace {

const QString preferredTheme = QStringLiteral("Adwaita");

QStringList xdgFolders(const QString& subfolder) {
    QStringList folders;
    const QStringList dataFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dataFolder : dataFolders)
        folders << dataFolder + QLatin1Char('/') + subfolder;
    return folders;
}

bool themeIsInstalled(const QString& theme, const QStringList& searchPaths) {
    for (const QString& folder : searchPaths) {
        if (QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
            return true;
    }
    return false;
}

// Appends at the end, so the paths already set keep their precedence, and skips known ones, so
// repeated calls do not lengthen the list.
void addMissing(QStringList& paths, const QStringList& wanted) {
    for (const QString& path : wanted) {
        if (!paths.contains(path))
            paths << path;
    }
}

// The longer side becomes size and the other follows: a 64x32 image at size 16 becomes 16x8.
// Smaller images are enlarged.
QImage scaledToIconSize(const QImage& image, int size) {
    return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// An image file holds its images; an index beyond their count gives the first.
QIcon iconFromImageFile(const QString& path, int index, int size) {
    QImageReader reader(path);
    if (!reader.canRead())
        return {};
    const int count = reader.imageCount();
    // A count of 0 also ends up here, and the first image is still tried.
    if (index < 0 || index >= count)
        index = 0;
    // A format that cannot jump is read in sequence: for index 2, images 0 and 1 are read and
    // dropped, so that the read below gives the wanted one.
    if (index > 0 && !reader.jumpToImage(index)) {
        for (int skipped = 0; skipped < index; ++skipped)
            reader.read();
    }
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QIcon(QPixmap::fromImage(scaledToIconSize(image, size)));
}

QIcon iconOfDesktopEntry(const QString& path, int size) {
    const QString name = readDesktopEntryValue(path, QStringLiteral("Icon"));
    if (name.isEmpty())
        return {};
    // The Icon key holds either a full path or the name of a theme icon; only the name needs the
    // theme.
    if (QDir::isAbsolutePath(name))
        return iconFromImageFile(name, 0, size);
    ensureIconTheme();
    const QIcon themeIcon = QIcon::fromTheme(name);
    if (themeIcon.isNull())
        return {};
    return QIcon(themeIcon.pixmap(size, size));
}

bool isDesktopEntry(const QString& path) {
    return path.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive);
}

QIcon iconOfType(const QMimeType& type) {
    ensureIconTheme();
    // The type's own icon name is tried before the generic one, which stands for a whole family of
    // types.
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        if (name.isEmpty())
            continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return {};
}

QIcon iconOfFile(const QString& fileName) {
    ShellImageList& list = ShellImageList::instance();
    return list.icon(list.indexOf(mimeTypeOfFile(fileName)));
}

} // namespace

void ensureIconTheme() {
    // "hicolor" is only the common fallback theme, so it counts as no theme here. Any other name
    // is kept, which also makes calls after the first successful one return at once.
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
        return;
    QStringList searchPaths = QIcon::themeSearchPaths();
    addMissing(searchPaths, QStringList{QDir::homePath() + QStringLiteral("/.icons")} +
                                xdgFolders(QStringLiteral("icons")));
    QIcon::setThemeSearchPaths(searchPaths);
    QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    addMissing(fallbackPaths, xdgFolders(QStringLiteral("pixmaps")));
    QIcon::setFallbackSearchPaths(fallbackPaths);
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    // Without this theme the name stays as it was, and the next call goes through all the steps
    // again.
    if (themeIsInstalled(preferredTheme, searchPaths))
        QIcon::setThemeName(preferredTheme);
}

QIcon ExtractFileIcon(const QString& fileName, int index) {
    return ExtractFileIconEx(fileName, index, false);
}

QIcon ExtractFileIconEx(const QString& fileName, int index, bool smallIcon) {
    const QString path = toNativePath(fileName);
    const int size = smallIcon ? smallIconSize : largeIconSize;
    if (!QFileInfo(path).isFile())
        return {};
    if (isDesktopEntry(path))
        return iconOfDesktopEntry(path, size);
    return iconFromImageFile(path, index, size);
}

ShellImageList& ShellImageList::instance() {
    static ShellImageList list;
    return list;
}

int ShellImageList::indexOf(const QMimeType& type) {
    // The lock is held during the theme lookup as well, so two threads asking for the same new
    // type cannot add its icon twice.
    QMutexLocker lock(&m_mutex);
    const auto known = m_indexOfType.constFind(type.name());
    if (known != m_indexOfType.constEnd())
        return *known;
    const QIcon icon = iconOfType(type);
    int index = -1;
    if (!icon.isNull()) {
        // The size before appending is the new icon's index. Icons are never removed, so an index
        // once given out stays valid.
        index = int(m_icons.size());
        m_icons << icon;
    }
    // A failed lookup is stored too, as -1, so the theme is asked only once for each type.
    m_indexOfType.insert(type.name(), index);
    return index;
}

QIcon ShellImageList::icon(int index) const {
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
}

int ShellImageList::count() const {
    QMutexLocker lock(&m_mutex);
    return int(m_icons.size());
}

quintptr GetSysSmallIconIndex(const QString& fileName, int& index) {
    ShellImageList& list = ShellImageList::instance();
    index = list.indexOf(mimeTypeOfFile(fileName));
    return index < 0 ? 0 : list.handle();
}

bool GetFileShellIcon(const QString& fileName, bool large, QIcon& icon) {
    Q_UNUSED(large)
    const QIcon typeIcon = iconOfFile(fileName);
    if (typeIcon.isNull())
        return false;
    icon = typeIcon;
    return true;
}

bool GetFileSmallIconBitmap(const QString& fileName, QPixmap& bitmap) {
    const QIcon icon = iconOfFile(fileName);
    if (icon.isNull())
        return false;
    QPixmap pixmap(smallIconSize, smallIconSize);
    // A new pixmap has undefined content, so it is cleared before the icon is painted over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    icon.paint(&painter, pixmap.rect());
    painter.end();
    bitmap = pixmap;
    return true;
}
