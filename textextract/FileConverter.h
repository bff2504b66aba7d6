#pragma once

#include "platform/core/Exception.h"

#include <QString>

class ProgressReporter;

// A document that breaks its format where the converter reads it itself: a
// zipped document that is no zip archive, or whose content cannot be unpacked.
class EFileConverterError : public Exception {
public:
    using Exception::Exception;
};

// Turns a document file into a temporary plain-text file for the full-text
// index, which then reads that file instead of the document's bytes. The kind
// is chosen by the extension: PDF files through pdftotext, HTML pages, Word
// documents (.doc) through our reader with the office suite as fallback, RTF
// files, Excel workbooks (.xls) through our workbook reader with the office
// suite as fallback, Outlook message files, the zipped XML documents .sxc,
// .sxd, .sxi and .sxw, and, with admin.ini [V7] Active, JPEG images by their
// metadata words. Drawings (.dwg) are convertible but never give text: no
// drawing program can be driven here.
//
// The text file is written in UTF-8 with CR LF line ends. It lies in the
// program's private temporary folder and stays there: the caller deletes it
// when the index has read it. A failed conversion leaves no text file.
// Safe to use from a worker thread; the progress display is then one begun
// through the user-interface seam.
class TFileConverter {
public:
    // Stores both; ProgressForm may be nullptr and is not owned.
    TFileConverter(const QString& FileName, ProgressReporter* ProgressForm);

    const QString& FileName() const { return m_fileName; }
    // Empty until CreateTextFile has begun, then the same for the object's life.
    const QString& TextFileName() const { return m_textFileName; }
    ProgressReporter* ProgressForm() const { return m_progressForm; }

    // Whether the document is of a kind that converts to text (letter case of
    // the extension ignored). A name without extension does not.
    bool CanConvert() const;

    // Converts the document into the text file (TextFileName). False at once,
    // with nothing logged, when the document cannot be converted; false after
    // a line in the error log when its converter fails (the document cannot be
    // read, the text file cannot be written, the program it needs is missing or
    // ran out of time, conversion by the office suite is switched off).
    // Raises EFileConverterError for a damaged zipped document, EMsgFileError
    // for a damaged message file, and EAppExecWinExec when pdftotext cannot be
    // started.
    bool CreateTextFile();

    // Sets TextFileName when it is still empty: "~" + the document's name with
    // ".tmp" for its extension, in the program's temporary folder, numbered
    // when that name is taken ("~Angebot.tmp", "~Angebot1.tmp", ...). The file
    // is created there, empty, in the same step, so that nothing planted under
    // the name is ever written through.
    void MakeTextFileName();

    // The converters, one per kind; each true when the text file holds the
    // document's text afterwards.
    bool ConvertPdf();
    bool ConvertHtml();
    bool ConvertDoc();
    // Stands in for the word processor's "save as plain text": RTF files
    // through our RTF reader, other documents through the office suite.
    // admin.ini [FullTextIndex] OleToTxt switches it off.
    bool ConvertByWord();
    bool ConvertXls();
    // The office suite's export of a workbook; OleToTxt switches it off.
    bool ConvertByExcel();
    bool ConvertMsg();
    bool ConvertSxFile();
    bool ConvertDwg();
    bool ConvertJpeg();

private:
    // Moves the progress bar on by one and lets the window follow.
    void StepProgress();
    bool convertByKind();
    bool SaveText(const QString& text);

    QString m_fileName;
    QString m_textFileName;
    bool m_textFileCreated = false;
    ProgressReporter* m_progressForm;
    int m_progressValue = 0; // the reporter cannot be asked for its value
};

// The name under which the drawing program's automation is registered:
// "AutoCAD.Application", or "AutoCAD.Application.25" down to ".11" when only
// that version is registered (a key "<name>\CLSID" in HKEY_CLASSES_ROOT). Found
// at the first call and kept for the program's run.
QString GetAcadComName();
// Forgets the kept name, so that the next call looks again.
void ResetAcadComName();
