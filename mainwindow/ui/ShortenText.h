#pragma once

#include <QString>

#include <algorithm>

// A text shortened for a caption: longer than Length (at least 10), it keeps
// its first Length - 5 characters, "..", and its last 3, so that Length
// characters remain; a shorter text is returned as it is.
inline QString ShortenText(const QString& Text, int Length) {
    const qsizetype length = std::max(Length, 10);
    if (Text.size() <= length)
        return Text;
    return Text.left(length - 5) + QStringLiteral("..") + Text.right(3);
}
