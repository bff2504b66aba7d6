#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

// The converter's one window: the two paths, the progress, the last log line
// and the log. The conversion starts by itself once the window is shown,
// runs once and closes the window.
class TFormVexmigrateMain : public QWidget {
    Q_OBJECT
public:
    // The process's exit codes: the main program opens the archive only
    // after a complete conversion.
    enum ExitCode : int { ecConverted = 0, ecFailed = 1, ecNotStarted = 2 };

    // Arguments: the version-5 folder and the new archive file; further ones
    // are ignored.
    explicit TFormVexmigrateMain(const QStringList& Arguments, QWidget* Parent = nullptr);

    // The checks, the program's values, the conversion and the log file;
    // the exit code.
    int Run();
    // The program's values as the main program sets them.
    static void InitGlobals();
    // LabelInfo shows the text, MemoLog gets it as a new line.
    void Log(const QString& Text);

    int ExitCodeOfRun() const { return m_exitCode; }
    // The log written beside the archive file.
    static QString LogFileName(const QString& ArchiveFile);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void appStart();
    void setElidedPath(QLabel& Label, const QString& Path);

    QLabel* m_labelSrc;
    QLabel* m_labelDst;
    QProgressBar* m_progressBar;
    QLabel* m_labelInfo;
    QPlainTextEdit* m_memoLog;
    QStringList m_arguments;
    QString m_folder;
    QString m_archiveFile;
    bool m_runFlag = true;
    int m_exitCode = ecNotStarted;
};
