#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// Thumbnails of the desktop's shared cache (the freedesktop thumbnail
// standard): looked up, never generated. A thumbnail is
// $XDG_CACHE_HOME/thumbnails/{large,normal}/<MD5 of the file's URI>.png
// (~/.cache when XDG_CACHE_HOME is unset) and counts only while its text key
// "Thumb::MTime" equals the file's modification time in seconds, so that a
// changed file never shows its old picture.
namespace ThumbnailCache {

// The file's URI as the cache names it ("file:///..." percent-encoded).
QString FileUri(const QString& FileName);

// The path of the file's valid thumbnail, the large one before the normal
// one; empty when there is none.
QString FindThumbnail(const QString& FileName);

// The valid thumbnail read; a null image when there is none.
QImage LoadThumbnail(const QString& FileName);

// The theme icon of the file's MIME type (its generic icon when the theme
// has no own one); null when the theme has neither.
QIcon FallbackIcon(const QString& FileName);

} // namespace ThumbnailCache
