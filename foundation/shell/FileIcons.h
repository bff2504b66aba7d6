#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMutex>
#include <QPixmap>
#include <QString>
#include <QtGlobal>

class QMimeType;

// Icons of files. Icons are QIcons; the icons of file types come from the
// desktop's icon theme by the file's MIME type, the icons a file holds itself
// from its images.

// Sizes of the system's small and large icons.
constexpr int smallIconSize = 16;
constexpr int largeIconSize = 32;

// Makes sure that theme icons can be found: when the platform names no icon theme
// (the offscreen platform, bare window managers), the icon folders of the XDG
// data folders are searched and the theme "Adwaita" is used. Every icon function
// here calls it first.
void ensureIconTheme();

// The index-th icon that a file holds, as an icon of the large size:
// ExtractFileIconEx(fileName, index, false).
QIcon ExtractFileIcon(const QString& fileName, int index);
// The index-th icon that a file holds, of the small or the large size. Icon and
// image files (.ico, .png, .svg, .xpm, ...) hold their images; an index beyond
// their count (or below 0) gives image 0. A desktop entry (.desktop) holds the
// icon of its Icon key. Other files, programs among them, hold none: a null icon.
QIcon ExtractFileIconEx(const QString& fileName, int index, bool smallIcon);

// The process's one list of the small icons of file types, one icon per MIME
// type, each added on its first request, so that the rows of lists and grids
// share them.
class ShellImageList {
public:
    static ShellImageList& instance();

    // The index of the type's icon, added when the type is asked for the first
    // time; -1 when the icon theme has no icon for the type.
    int indexOf(const QMimeType& type);
    QIcon icon(int index) const; // null for an index outside the list
    int count() const;

    // The handle that GetSysSmallIconIndex answers: never 0.
    quintptr handle() const { return reinterpret_cast<quintptr>(this); }

private:
    ShellImageList() = default;

    mutable QMutex m_mutex;
    QHash<QString, int> m_indexOfType; // by MIME type name; -1: the theme has none
    QList<QIcon> m_icons;
};

// The handle of the list of small file-type icons (ShellImageList::instance())
// and the index of the file's icon in it; 0 and index -1 when the file's type has
// no icon. A file that does not exist is typed by its name alone.
quintptr GetSysSmallIconIndex(const QString& fileName, int& index);

// The icon of the file's type; false (icon unchanged) when there is none. A
// QIcon holds every size, so the large and the small icon are the same object.
bool GetFileShellIcon(const QString& fileName, bool large, QIcon& icon);

// Draws the small icon of the file's type into the bitmap, which becomes a
// transparent 16x16 pixmap; false (bitmap unchanged) when there is no icon.
bool GetFileSmallIconBitmap(const QString& fileName, QPixmap& bitmap);
