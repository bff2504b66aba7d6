#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// A wildcard match of the whole text: "*" stands for any sequence, "?" for
// exactly one character; an empty pattern matches anything. Without
// caseSensitive, letters are compared in upper case. The time grows with the
// product of the lengths at worst, never exponentially.
bool MatchPattern(const QString& text, const QString& pattern, bool caseSensitive = false);

// Tests a text, or the lines of text files, against a pattern that may match
// anywhere in it (the pattern is used as "*" + Pattern + "*").
class TMatch : public QObject {
    Q_OBJECT
public:
    explicit TMatch(QObject* owner = nullptr);

    bool CaseSensitive = false;
    // Source names files.
    bool SourceIsFile = false;

    // As set, without the two stars around it.
    QString Pattern() const { return m_pattern; }
    void SetPattern(const QString& pattern) { m_pattern = pattern; }

    // The text, or with SourceIsFile the files joined by ";".
    QString Source() const;
    // A text, or a ";"-separated list of files.
    void SetSource(const QString& source);
    // The files directly, for names that hold a ";" themselves.
    QStringList SourceFiles() const { return m_sourceFiles; }
    void SetSourceFiles(const QStringList& files);

    // True when the text matches; with SourceIsFile, when a line of one of the
    // files does. Lines end at LF, CR LF or CR and are read whole; each is read
    // as UTF-8 when it is valid UTF-8, else as Windows-1252. A file that cannot
    // be read has no matching line.
    bool Execute() const;

private:
    bool fileHasMatchingLine(const QString& fileName, const QString& pattern) const;

    QString m_pattern;
    QString m_sourceText;
    QStringList m_sourceFiles;
};
