/*
 * Builds a fixed manifest text around a cleaned assembly name and writes or deletes it as a file
 * beside the running program. WriteManifestFile and DeleteManifestFile only supply the path; the
 * two functions ending in At do the work. They take their result from what is on the disk
 * afterwards, not from the write or remove call.
 */
#include "foundation/shell/Manifest.h"

#include "platform/core/LegacyText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

// Compares ASCII ranges because QChar::isLetter would also let letters such as "ä" through.
bool isAssemblyNameChar(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('.') || (c >= u'0' && c <= u'9') ||
           (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Changes the first match only; QString::replace with two strings would change them all.
void replaceFirst(QString& text, const QString& what, const QString& with) {
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with);
}

} // namespace

bool IsComCtl6OrLater() {
    return true;
}

QString GetManifestFileName() {
    return QCoreApplication::applicationFilePath() + QStringLiteral(".manifest");
}

bool WriteManifestFile(const QString& company, const QString& product) {
    return writeManifestFileAt(GetManifestFileName(), company, product);
}

bool DeleteManifestFile() {
    return deleteManifestFileAt(GetManifestFileName());
}

QString manifestAssemblyName(const QString& company, const QString& product) {
    QString name = company + QLatin1Char('.') + product;
    // Both replacements must come before the filter, which would otherwise drop "ü" and "@". "Grün
    // & Co" and "Büro@Net" become "Gruen & Co.BüroaNet" and then "Gruen  Co.BroaNet": the second
    // "ü" and the "&" are lost, both blanks stay.
    replaceFirst(name, QStringLiteral("ü"), QStringLiteral("ue"));
    replaceFirst(name, QStringLiteral("@"), QStringLiteral("a"));
    name.removeIf([](QChar c) { return !isAssemblyNameChar(c); });
    return name;
}

// Inserts the name without XML escaping, so it relies on manifestAssemblyName having removed
// quotes, "&" and "<".
QStringList manifestLines(const QString& assemblyName) {
    return {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
        QStringLiteral(
            "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"),
        QStringLiteral("<assemblyIdentity"),
        QStringLiteral("    version=\"1.0.0.0\""),
        QStringLiteral("    processorArchitecture=\"X86\""),
        QStringLiteral("    name=\"%1.Vexaro\"").arg(assemblyName),
        QStringLiteral("    type=\"win32\""),
        QStringLiteral("/>"),
        QStringLiteral("<description>Dokumenten- und Webmanagement</description>"),
        QStringLiteral("<dependency>"),
        QStringLiteral("    <dependentAssembly>"),
        QStringLiteral("        <assemblyIdentity"),
        QStringLiteral("            type=\"win32\""),
        QStringLiteral("            name=\"Microsoft.Windows.Common-Controls\""),
        QStringLiteral("            version=\"6.0.0.0\""),
        QStringLiteral("            processorArchitecture=\"X86\""),
        QStringLiteral("            publicKeyToken=\"6595b64144ccf1df\""),
        QStringLiteral("            language=\"*\""),
        QStringLiteral("        />"),
        QStringLiteral("    </dependentAssembly>"),
        QStringLiteral("</dependency>"),
        QStringLiteral("</assembly>"),
    };
}

bool writeManifestFileAt(const QString& manifestFile, const QString& company,
                         const QString& product) {
    if (QFileInfo(manifestFile).isFile())
        return true;
    // QSaveFile puts the file in place only on commit, so a failed write leaves no half manifest
    // behind.
    QSaveFile file(manifestFile);
    if (file.open(QIODevice::WriteOnly)) {
        const QStringList lines = manifestLines(manifestAssemblyName(company, product));
        // join sets line ends only between lines, so the last one gets its own. The filtered name
        // leaves pure ASCII, whose bytes are the same in Windows-1252 and in the UTF-8 that the
        // first line declares.
        file.write(encodeWindows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        file.commit();
    }
    return QFileInfo(manifestFile).isFile();
}

bool deleteManifestFileAt(const QString& manifestFile) {
    if (QFileInfo(manifestFile).isFile())
        QFile::remove(manifestFile);
    return !QFileInfo(manifestFile).isFile();
}
