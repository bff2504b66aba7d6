#pragma once

#include <QString>

class ProgressReporter;

// Turns a document file into a temporary plain-text file for the full-text
// index, which then reads that file instead of the document's bytes. Each kind
// of document has a converter method of its own; CanConvert names the kinds
// and CreateTextFile picks the method. Converted now: HTML pages (".htm",
// ".html") and RTF files (".rtf"). The text file is written in UTF-8 with
// CR LF line ends.
//
// The text file lies in the program's temporary folder and stays there: the
// caller deletes it when the index has read it. Safe to use from a worker
// thread; the progress display is then one begun through the user-interface
// seam.
class TFileConverter {
public:
    // Stores both; ProgressForm may be nullptr and is not owned.
    TFileConverter(const QString& FileName, ProgressReporter* ProgressForm);

    const QString& FileName() const { return m_fileName; }
    // Empty until CreateTextFile has begun, then the same for the object's life.
    const QString& TextFileName() const { return m_textFileName; }
    ProgressReporter* ProgressForm() const { return m_progressForm; }

    // Whether the document is of a kind that converts to text: ".rtf" or an
    // HTML page, letter case ignored. A name without extension does not.
    bool CanConvert() const;

    // Converts the document into the text file (TextFileName). False at once,
    // with nothing logged, when the document cannot be converted; false after
    // a line in the error log when its converter fails (the document cannot be
    // read, the text file cannot be written, conversion is switched off).
    bool CreateTextFile();

    // Sets TextFileName when it is still empty: "~" + the document's name with
    // ".tmp" for its extension, in the program's temporary folder, numbered
    // when that name is taken ("~Angebot.tmp", "~Angebot1.tmp", ...).
    void MakeTextFileName();

private:
    // Moves the progress bar on by one and lets the window follow.
    void StepProgress();

    bool ConvertHtml();
    // Stands in for the word processor's "save as plain text"; admin.ini
    // [FullTextIndex] OleToTxt switches it off.
    bool ConvertByWord();

    bool SaveText(const QString& text);

    QString m_fileName;
    QString m_textFileName;
    ProgressReporter* m_progressForm;
    int m_progressValue = 0; // the reporter cannot be asked for its value
};
