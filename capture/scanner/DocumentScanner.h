#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class MacroEngine;

// The settings that make a file written by a document scanner a scanner file
// (import source 7), and the OCR program that turns such a scan into a
// text-searchable file. They live in the machine hive under RegistryPath +
// "DocumentScanner", the default field values of scanned documents in its
// sub-key "DefaultFields" (value name = field name, data = the default).
// Main thread only.
class TDocumentScanner {
public:
    // The defaults, then LoadSettings. Expansions of DstFileSyntax run on
    // engine, the program's macro engine when none is given.
    explicit TDocumentScanner(MacroEngine* engine = nullptr);

    int ScannerType = 1; // written by SaveSettings, never read back
    QString ScannerDestPath;
    QString OcrExeName; // empty: no OCR
    // 1: the OCR program gets the scan; 2: the scan and the expected result.
    int OcrParameter = 1;
    QString DstFileSyntax;     // macro text naming the result; empty: the scan's name
    QStringList DefaultFields; // name=value lines

    const QString& SrcFileExtList() const { return m_srcFileExtList; }
    const QString& DstFileExt() const { return m_dstFileExt; }
    // Any list of extensions ("*.PDF; jpg") as a dotted list (".jpg.pdf.").
    void SetSrcFileExtList(const QString& Text);
    // Lower case, without "*" and blanks, with a leading "."; empty gives ".pdf".
    void SetDstFileExt(const QString& Text);

    // True when the key exists. A missing OcrParameter reads as 1.
    bool LoadSettings();
    // Writes the values, not DefaultFields; false when the machine hive
    // cannot be written.
    bool SaveSettings() const;

    // The file lies directly in ScannerDestPath (an existing folder) and has an
    // extension of SrcFileExtList.
    bool IsScannerFile(const QString& FileName) const;

    // Runs the OCR program on the scan and waits until it ends; the result file:
    // "<result>_OCR<ext>" when the program wrote that, else the expected result
    // (the scan with DstFileExt, or DstFileSyntax's expansion) when it exists,
    // else the scan. Without an existing OcrExeName the scan itself. Raises
    // EAppExec when the program cannot start.
    QString ExecuteOcr(const QString& ScanFile);

private:
    QString expectedResult(const QString& scanFile);

    MacroEngine* m_engine;
    QString m_srcFileExtList = QStringLiteral(".pdf");
    QString m_dstFileExt = QStringLiteral(".pdf");
};

// The program's scanner settings, created (and read) on first use, freed at
// program end.
TDocumentScanner& DocumentScanner();
