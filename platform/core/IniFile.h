#pragma once

#include "platform/core/LegacyText.h"

#include <QList>
#include <QString>
#include <QStringList>

// An ini file with the semantics of Windows ini files, held completely in memory:
// section and key names are compared without case, values are raw text after the
// first "=" (trimmed, no escaping, no quote handling), the first of duplicate
// sections or keys wins, and everything the program does not touch (unknown
// sections and keys, comments, blank lines, their order) survives a save.
// Files are read as UTF-16LE when they begin with its BOM (encoding() then
// says Utf8: both hold every character), as UTF-8 when they are valid UTF-8 or
// carry a BOM, else as Windows-1252, and written back in the encoding they came
// in (UTF-8 when the text no longer fits Windows-1252). Lines end in LF, CR LF,
// or CR in a file without any LF, and are written back alike; a Ctrl-Z counts
// as a blank, as it does for Windows. Saving is atomic.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& fileName); // loads the file when it exists

    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    bool load();       // reads fileName(); false (and empty content) when it cannot be read
    bool save() const; // writes fileName() atomically; false on failure
    // A file that save() creates in a group-writable folder is writable for the
    // group too (SharedFolderFiles.h).

    QString text() const;              // the whole content as ini text
    void setText(const QString& text); // replaces the content (line breaks as in the file)
    void clear();

    QStringList sections() const; // in file order, as first written
    bool sectionExists(const QString& section) const;
    QStringList keys(const QString& section) const;          // key names of the section, in order
    QStringList sectionValues(const QString& section) const; // its "key=value" lines
    bool valueExists(const QString& section, const QString& key) const;

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    double readFloat(const QString& section, const QString& key, double defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value); // "1" or "0"
    void writeFloat(const QString& section, const QString& key, double value);

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    // Empties the section but keeps it where it stands, with the blank lines
    // that end it, so that rewriting its keys leaves the rest of the file as
    // it was; later sections of the same name go, as in eraseSection.
    void clearSection(const QString& section);

    LegacyEncoding encoding() const { return m_encoding; }

private:
    struct Line {
        QString raw; // the line as read or as last written
        QString key; // empty for comments, blank lines and lines without "="
        QString value;
    };
    struct Section {
        QString name;   // empty for the lines before the first section header
        QString header; // the header line as read
        QList<Line> lines;
    };

    static Line parseLine(const QString& raw);
    void parse(const QString& text);
    void switchEncodingFor(const QString& text);

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    const Line* findLine(const QString& section, const QString& key) const;
    Line* findLine(const QString& section, const QString& key);

    QString m_fileName;
    QList<Section> m_sections = {Section{}}; // the first one holds the lines before any header
    LegacyEncoding m_encoding = LegacyEncoding::Utf8;
    bool m_bom = false;
    bool m_utf16Le = false; // read from UTF-16LE with a BOM, and written back so
    QString m_lineBreak = QStringLiteral("\n"); // LF, CR LF or CR, as read
    bool m_finalLineBreak = true;               // the text ends with a line break
};
