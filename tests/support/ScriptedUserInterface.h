#pragma once

#include "platform/core/UserInterface.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QThread;

namespace vxtest {

// The user-interface seam for tests: answers boxes and pickers from a script and
// records everything that was shown, and the thread each call ran on. A box
// without a scripted answer gets its default result (the first button when none
// is set) and is counted as unexpected.
class ScriptedUserInterface : public UserInterface {
public:
    struct Shown {
        MessageRequest request; // as it was asked
        TModalResult answer = mrNone;
    };
    struct Progress {
        QString caption;
        int maximum = 0;
        int lastValue = 0;
        QStringList texts;
        bool finished = false;
        QStringList details; // the lower lines, in order
    };

    // The next box is answered with this result; with checkBoxChecked the
    // user leaves (true) or clears (false) its check box.
    void answerNext(TModalResult result, bool checkBoxChecked = true);
    // The next file or folder picker returns these paths (empty: cancelled),
    // chosen under the filter entry chosenFilter (-1: none said).
    void answerNextFiles(const QStringList& paths, int chosenFilter = -1);
    // The next login question is answered with these (cancelled when none is scripted).
    void answerNextLogin(const QString& userName, const QString& password);
    // The next line-of-text question is answered OK with text, or cancelled;
    // one without a scripted answer is cancelled and counted as unexpected.
    void answerNextText(const QString& text);
    void cancelNextText();
    // The next program dialog run modally is answered by act, which may fill
    // its fields and answers the result it closes with (no exec() runs); one
    // without a scripted answer is cancelled and counted as unexpected.
    void answerNextDialog(std::function<TModalResult(QWidget& dialog)> act);
    // Progress displays report "cancelled" once their value reaches this step.
    void cancelProgressAt(int value) { m_cancelAt = value; }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList shownTexts() const;
    const QList<FileRequest>& fileRequests() const { return m_fileRequests; }
    const QList<Progress>& progress() const { return m_progress; }
    const QList<LoginRequest>& loginRequests() const { return m_loginRequests; }
    const QList<TextRequest>& textRequests() const { return m_textRequests; } // as asked
    // How many program dialogs were run modally.
    int dialogsRun() const { return m_dialogsRun; }
    int unexpected() const { return m_unexpected; }
    // The thread of every call, in order (progress displays' calls too).
    const QList<QThread*>& callThreads() const { return m_callThreads; }
    void clear(); // forgets the record and any answers left

    TModalResult showMessage(MessageRequest& request) override;
    std::unique_ptr<ProgressReporter> beginProgress(const QString& caption, int maximum,
                                                    bool canCancel) override;
    QStringList askForFiles(const FileRequest& request) override;
    void beep() override;
    int beeps() const { return m_beeps; }
    bool askForLogin(LoginRequest& request) override;
    bool askForText(TextRequest& request) override;
    TModalResult execDialog(QWidget& dialog) override;

private:
    struct Answer {
        TModalResult result;
        bool checkBoxChecked;
    };
    class ScriptedProgress;
    void noteThread();

    QQueue<Answer> m_answers;
    QQueue<std::pair<QStringList, int>> m_fileAnswers;
    QQueue<LoginRequest> m_loginAnswers;
    QList<LoginRequest> m_loginRequests;
    QQueue<std::optional<QString>> m_textAnswers; // empty: cancelled
    QList<TextRequest> m_textRequests;
    QQueue<std::function<TModalResult(QWidget&)>> m_dialogAnswers;
    int m_dialogsRun = 0;
    QList<Shown> m_shown;
    QList<FileRequest> m_fileRequests;
    QList<Progress> m_progress;
    QList<QThread*> m_callThreads;
    int m_unexpected = 0;
    int m_beeps = 0;
    int m_cancelAt = -1;
};

// The scripted seam installed for the running test executable.
ScriptedUserInterface& scriptedUi();

} // namespace vxtest
