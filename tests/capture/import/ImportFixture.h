#pragma once

#include "ArchiveFixture.h"
#include "capture/import/ImportHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace vxtest {

// The data module as the import sees it: the fixture's archive and type
// database, and AddDocumentToTable as a scripted record editor (Answer) in
// front of a real post on the archive's document query.
class FakeImportHost : public ImportHost {
public:
    TApplDatabase* Types = nullptr;
    TVxArchive* Archive = nullptr;
    QList<int> HelpContexts;
    QList<bool> GridEnabled;

    TApplDatabase* ApplDatabase() override { return Types; }
    TVxArchive* DocArchive() override { return Archive; }
    bool AddDocumentToTable(const QStringList&, const QString&, int, bool&, bool&, int,
                            int) override {
        return false;
    }
    void ShowHelpContext(int Context) override { HelpContexts.append(Context); }
    void SetGridControlsEnabled(bool Enabled) override { GridEnabled.append(Enabled); }
};

// A folder of files made by the test beside the archive fixture.
class ImportFixture : public ArchiveFixture {
protected:
    std::shared_ptr<FakeImportHost> m_host;
    QString m_files; // ends in "/"

    void setUpImport() {
        prepareArchive();
        m_host = std::make_shared<FakeImportHost>();
        m_host->Types = m_types.get();
        SetImportHost(m_host);
        m_files = m_dir.filePath(QStringLiteral("files/"));
        QDir(m_files).removeRecursively();
        QDir().mkpath(m_files);
    }
    void tearDownImport() {
        SetImportHost(nullptr);
        m_host.reset();
        m_types.reset();
    }
    // Writes the file (folders made as needed); its path.
    QString makeFile(const QString& relative, const QByteArray& content = "x") {
        const QString path = m_files + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString makeLink(const QString& relative, const QString& target) {
        const QString path = m_files + relative;
        if (!QFile::link(target, path))
            qFatal("cannot link %s", qPrintable(path));
        return path;
    }
};

} // namespace vxtest
