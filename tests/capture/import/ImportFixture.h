#pragma once

#include "ArchiveFixture.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "capture/import/ImportHost.h"
#include "doctypes/macros/MacroEngine.h"
#include "platform/core/UserInterface.h"

#include <functional>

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
    // One call of AddDocumentToTable as it came.
    struct Post {
        QStringList values;
        QString file;
        int count = 0;
        bool showDialog = false;
        int source = 0;
        int editorMode = 0;
    };
    QList<Post> Posts;
    // The record editor's answer (mrOk, mrAll: post; anything else: cancel);
    // asked only when ShowDialog is set.
    TModalResult EditorAnswer = mrOk;
    // Runs once the record is posted (a test's way to disturb what follows).
    std::function<void()> AfterPost;

    // The data module's append, fill, edit and post on the archive's document
    // query, with the scripted editor in place of the real one.
    bool AddDocumentToTable(const QStringList& Values, const QString& FileName, int ImportCount,
                            bool& CancelAll, bool& ShowDialog, int ImportSource,
                            int EditorMode) override {
        Posts.append({Values, FileName, ImportCount, ShowDialog, ImportSource, EditorMode});
        CancelAll = false;
        VxDataSet& query = *Archive->QueryDoc();
        query.Append();
        for (const QString& line : Values) {
            const qsizetype equals = line.indexOf(u'=');
            if (VxField* field = query.FindField(line.left(equals)))
                field->SetAsString(line.mid(equals + 1));
        }
        if (ShowDialog && EditorAnswer != mrOk && EditorAnswer != mrAll) {
            query.Cancel();
            CancelAll = ImportCount > 1;
            return false;
        }
        if (ShowDialog && EditorAnswer == mrAll)
            ShowDialog = false;
        query.Post();
        if (AfterPost)
            AfterPost();
        return true;
    }
    void ShowHelpContext(int Context) override { HelpContexts.append(Context); }
    void SetGridControlsEnabled(bool Enabled) override { GridEnabled.append(Enabled); }
};

// A folder of files made by the test beside the archive fixture.
class ImportFixture : public ArchiveFixture {
protected:
    std::shared_ptr<FakeImportHost> m_host;
    std::unique_ptr<TVxArchive> m_archive; // after openImportArchive()
    QString m_files;                       // ends in "/"

    void setUpImport() {
        prepareArchive();
        m_host = std::make_shared<FakeImportHost>();
        m_host->Types = m_types.get();
        SetImportHost(m_host);
        m_files = m_dir.filePath(QStringLiteral("files/"));
        QDir(m_files).removeRecursively();
        QDir().mkpath(m_files);
    }
    // The archive the import works on, opened on the fixture's database and
    // wired as the data module wires it: generated names are macro text, the
    // macro engine sees both databases; documents are named after their files.
    void openImportArchive() {
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        m_archive->OnConvertCmdStr = &VxDBConvertCmdStr;
        macroEngine().Databases = {m_archive.get(), m_types.get()};
        m_host->Archive = m_archive.get();
        m_config->ImportDefaultFields = {QStringLiteral("Name={Source:Name}")};
    }
    void tearDownImport() {
        if (m_host)
            m_host->Archive = nullptr;
        macroEngine().Databases = {};
        m_archive.reset();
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
