#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The converter's one window: the two paths, the progress, the last log line
// and the log. The conversion starts by itself once the window is shown and
// runs once; then the window shows its summary until the user closes it
// (or closes at once with CloseAtEnd), which ends the program.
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
    // Without anyone to read the summary (VX_HEADLESS_UI) the window closes
    // as soon as the run has ended.
    bool CloseAtEnd = false;
    // How the program is called, for the error output.
    static QString UsageText();
    // The log written beside the archive file.
    static QString LogFileName(const QString& ArchiveFile);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void appStart();
    void setElidedPath(QLabel& Label, const QString& Path);
    // The run's totals and the log file's name, and the close button.
    void showSummary(int Tables, int Records, int Documents, int Warnings);
    int refuseArguments();

    QLabel* m_labelSrc;
    QLabel* m_labelDst;
    QProgressBar* m_progressBar;
    QLabel* m_labelInfo;
    QPlainTextEdit* m_memoLog;
    QLabel* m_labelSummary;
    QPushButton* m_btnClose;
    QStringList m_arguments;
    QString m_folder;
    QString m_archiveFile;
    bool m_runFlag = true;
    int m_exitCode = ecNotStarted;
};
