#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The image formats the preview reads, by file extension. The built-in table
// names the known extensions with the Qt image format (for
// QImageReader::setFormat) and the description of each; admin.ini
// [ExtensionCompatibility] adds extra extensions read as a known one (a fax
// program's ".001" files are TIFFs).
class PreviewGraphicFormats {
public:
    struct Format {
        QByteArray QtFormat;
        QString Description;
    };

    // Lines "known=extra,extra,..." (Configuration::ExtensionCompatibility;
    // its default is ".tif=.001"). A line whose left side is no known extension
    // is ignored. Each extra extension loses every "." and its blanks; an empty
    // one, or one that already has a reader (the table, an earlier line, or a
    // reader of Qt's own by that name), is skipped so that nothing registers
    // twice and no line takes a working extension from its reader. Returns the
    // number of extensions registered.
    int RegisterPreviewGraphicFormats(const QStringList& ExtensionCompatibility);

    // The format of a file by its extension (case-insensitive), from the table
    // or the registered extras; empty when there is none.
    QByteArray FormatForFile(const QString& FileName) const;
    // The same for an extension with or without its ".".
    QByteArray FormatForExtension(const QString& Extension) const;
    // The description the extension is read under; empty when there is none.
    QString DescriptionForExtension(const QString& Extension) const;

    // The built-in format of a known extension, or null.
    static const Format* KnownFormat(const QString& Extension);

private:
    const Format* Find(const QString& Extension) const;

    QHash<QString, const Format*> m_extra; // upper-case extension without "."
};
