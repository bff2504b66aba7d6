/*
 * Decides whether a file counts as a scan and runs an external OCR program on it, with settings
 * kept in the registry. Construction loads the settings, and LoadSettings can be called again to
 * refresh them. ExecuteOcr is the main path: it starts the program, waits, then looks on disk for
 * the result under the names that expectedResult and the "_OCR" suffix give. The program's exit is
 * not evaluated here; the files found decide which path is returned.
 */
#include "capture/scanner/DocumentScanner.h"

#include "doctypes/macros/MacroEngine.h"
#include "foundation/files/ExtensionLists.h"
#include "foundation/program/AppExec.h"
#include "foundation/program/ProgramContext.h"
#include "platform/core/NativePath.h"
#include "platform/core/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString DefaultFieldsKey = QStringLiteral("DefaultFields");

// Built on each call from the current RegistryPath, so that path has to be set before settings are
// loaded or saved.
QString scannerKey() {
    return program().RegistryPath + QStringLiteral("DocumentScanner");
}

// The file name with its last extension replaced ("a.b.jpg" -> "a.b.pdf").
QString changeFileExt(const QString& fileName, const QString& ext) {
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    // A dot at position 0 does not count as an extension: ".pdf" keeps its whole name as the base,
    // and extractFileExt gives an empty string for it.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    return QDir(info.path()).filePath(base + ext);
}

QString extractFileExt(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot) : QString();
}

} // namespace

TDocumentScanner::TDocumentScanner(MacroEngine* engine)
    : m_engine(engine) {
    // Without the registry key the member initializers from the class stay in force.
    LoadSettings();
}

void TDocumentScanner::SetSrcFileExtList(const QString& Text) {
    m_srcFileExtList = ExtListToDotList(Text);
}

void TDocumentScanner::SetDstFileExt(const QString& Text) {
    // The star goes before the trimming, so blanks behind it are removed too: "* .PDF" becomes "
    // .pdf" and then ".pdf". A bare "TIF" gets its dot below and ends as ".tif".
    QString ext = Text.toLower().remove(u'*').trimmed();
    if (ext.isEmpty())
        ext = QStringLiteral(".pdf");
    if (!ext.startsWith(u'.'))
        ext.prepend(u'.');
    m_dstFileExt = ext;
}

bool TDocumentScanner::LoadSettings() {
    Registry reg(RegAccess::Read);
    reg.setRootKey(RootKey::LocalMachine);
    // Only this key decides the return value; the sub-key with the default fields may be absent.
    const bool found = reg.openKeyReadOnly(scannerKey());
    if (found) {
        ScannerDestPath = reg.readString(QStringLiteral("ScannerDestPath"));
        OcrExeName = reg.readString(QStringLiteral("OcrExeName"));
        // Settings stored before the value existed meant the scan alone.
        OcrParameter = reg.valueExists(QStringLiteral("OcrParameter"))
                           ? reg.readInteger(QStringLiteral("OcrParameter"))
                           : 1;
        m_srcFileExtList = reg.readString(QStringLiteral("SrcFileExtList"));
        m_dstFileExt = reg.readString(QStringLiteral("DstFileExt"));
        DstFileSyntax = reg.readString(QStringLiteral("DstFileSyntax"));
    }
    // Cleared even when no key is found, so a second load does not append to the old lines. The
    // other settings keep their values in that case.
    DefaultFields.clear();
    reg.closeKey();
    if (reg.openKeyReadOnly(scannerKey() + u'\\' + DefaultFieldsKey)) {
        const QStringList names = reg.valueNames();
        for (const QString& name : names)
            DefaultFields << name + u'=' + reg.readString(name);
    }
    return found;
}

bool TDocumentScanner::SaveSettings() const {
    Registry reg(RegAccess::Write);
    reg.setRootKey(RootKey::LocalMachine);
    if (!reg.openKey(scannerKey(), true))
        return false;
    try {
        reg.writeInteger(QStringLiteral("ScannerType"), ScannerType);
        reg.writeString(QStringLiteral("ScannerDestPath"), ScannerDestPath);
        reg.writeString(QStringLiteral("OcrExeName"), OcrExeName);
        reg.writeInteger(QStringLiteral("OcrParameter"), OcrParameter);
        reg.writeString(QStringLiteral("SrcFileExtList"), m_srcFileExtList);
        reg.writeString(QStringLiteral("DstFileExt"), m_dstFileExt);
        reg.writeString(QStringLiteral("DstFileSyntax"), DstFileSyntax);
    } catch (const ERegistryException&) {
        return false; // the hive file could not be replaced
    }
    return true;
}

bool TDocumentScanner::IsScannerFile(const QString& FileName) const {
    // The folder is checked on each call, so a path that becomes reachable later counts without a
    // reload.
    const QFileInfo folder(toNativePath(ScannerDestPath));
    if (ScannerDestPath.isEmpty() || !folder.isDir())
        return false;
    // Without an extension "." alone would occur in every list.
    const QString ext = extractFileExt(FileName);
    // The closing dot makes the match cover a whole extension. In ".jpg.pdf." the file "a.PDF" is
    // found as ".PDF.", while "a.pd" looks for ".pd." and fails.
    if (ext.isEmpty() || !m_srcFileExtList.contains(ext + u'.', Qt::CaseInsensitive))
        return false;
    const QFileInfo file(toNativePath(FileName));
    // Both paths are made absolute and cleaned before comparing, so "." and ".." parts do not
    // matter. A file in a subfolder has a different absolutePath and is refused.
    return QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(folder.absoluteFilePath());
}

QString TDocumentScanner::expectedResult(const QString& scanFile) {
    const QString expected = changeFileExt(scanFile, m_dstFileExt);
    if (DstFileSyntax.isEmpty())
        return expected;
    MacroEngine& engine = m_engine ? *m_engine : macroEngine();
    // Makes the expected file the engine's source while DstFileSyntax is expanded; the scope
    // object has to live until the conversion has returned.
    const MacroSourceScope source(engine, expected);
    return toNativePath(engine.ConvertCmdString(DstFileSyntax));
}

QString TDocumentScanner::ExecuteOcr(const QString& ScanFile) {
    const QFileInfo program(toNativePath(OcrExeName));
    if (OcrExeName.isEmpty() || !program.isFile())
        return ScanFile;

    TAppExec exec;
    exec.ExeName = program.absoluteFilePath();
    // One argument each, as they are: no shell splits or unquotes them.
    exec.ExeParams = {ScanFile};
    // The second argument is built from the scan's name and m_dstFileExt; DstFileSyntax has no
    // part in it.
    if (OcrParameter == 2)
        exec.ExeParams << changeFileExt(ScanFile, m_dstFileExt);
    exec.ChangeDir = false;
    // The search for result files below relies on the program having ended.
    exec.Wait = true;
    exec.Execute();

    const QString expected = expectedResult(ScanFile);
    // For the scan "a.tif" and the extension ".pdf" the expected file is "a.pdf" and the name
    // tried first is "a_OCR.pdf".
    const QString ocrFile =
        changeFileExt(expected, QStringLiteral("_OCR") + extractFileExt(expected));
    if (!expected.isEmpty() && QFileInfo(ocrFile).isFile())
        return ocrFile;
    // The scan is returned while it still exists and no result does. If both are gone, the
    // expected path is returned although no file is there.
    if (!QFileInfo::exists(expected) && QFileInfo::exists(ScanFile))
        return ScanFile;
    return expected;
}

TDocumentScanner& DocumentScanner() {
    // Created without an engine, so expansions use macroEngine(). The unguarded null test is why
    // calls have to stay on the main thread.
    static std::unique_ptr<TDocumentScanner> scanner;
    if (!scanner)
        scanner = std::make_unique<TDocumentScanner>();
    return *scanner;
}
