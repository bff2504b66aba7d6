#include "tests/support/ScriptedUserInterface.h"

#include <QThread>

namespace vxtest {

namespace {
ScriptedUserInterface g_scripted;

TModalResult firstButtonResult(TMsgDlgButtons buttons) {
    for (unsigned bit = mbYes; bit <= mbHelp; bit <<= 1) {
        if (buttons.testFlag(TMsgDlgBtn(bit)) && bit != mbHelp)
            return modalResultOf(TMsgDlgBtn(bit));
    }
    return mrNone;
}
} // namespace

ScriptedUserInterface& scriptedUi() {
    return g_scripted;
}

class ScriptedUserInterface::ScriptedProgress : public ProgressReporter {
public:
    ScriptedProgress(ScriptedUserInterface& owner, int index)
        : m_owner(owner)
        , m_index(index) {}
    ~ScriptedProgress() override { entry().finished = true; }
    void setMaximum(int maximum) override { entry().maximum = maximum; }
    void setValue(int value) override { entry().lastValue = value; }
    void setText(const QString& text) override { entry().texts.append(text); }
    void setDetail(const QString& fileName) override { entry().details.append(fileName); }
    bool cancelled() const override {
        m_owner.noteThread();
        return m_owner.m_cancelAt >= 0 &&
               m_owner.m_progress[m_index].lastValue >= m_owner.m_cancelAt;
    }

private:
    Progress& entry() {
        m_owner.noteThread();
        return m_owner.m_progress[m_index];
    }
    ScriptedUserInterface& m_owner;
    int m_index;
};

void ScriptedUserInterface::answerNext(TModalResult result, bool checkBoxChecked) {
    m_answers.enqueue({result, checkBoxChecked});
}

void ScriptedUserInterface::answerNextFiles(const QStringList& paths, int chosenFilter) {
    m_fileAnswers.enqueue({paths, chosenFilter});
}

void ScriptedUserInterface::answerNextLogin(const QString& userName, const QString& password) {
    m_loginAnswers.enqueue(LoginRequest{{}, userName, password});
}

void ScriptedUserInterface::answerNextText(const QString& text) {
    m_textAnswers.enqueue(text);
}

void ScriptedUserInterface::cancelNextText() {
    m_textAnswers.enqueue(std::nullopt);
}

void ScriptedUserInterface::answerNextDialog(std::function<TModalResult(QWidget&)> act) {
    m_dialogAnswers.enqueue(std::move(act));
}

QStringList ScriptedUserInterface::shownTexts() const {
    QStringList texts;
    for (const Shown& s : m_shown)
        texts.append(s.request.text);
    return texts;
}

void ScriptedUserInterface::clear() {
    m_answers.clear();
    m_fileAnswers.clear();
    m_loginAnswers.clear();
    m_loginRequests.clear();
    m_textAnswers.clear();
    m_textRequests.clear();
    m_dialogAnswers.clear();
    m_dialogsRun = 0;
    m_shown.clear();
    m_fileRequests.clear();
    m_progress.clear();
    m_callThreads.clear();
    m_unexpected = 0;
    m_beeps = 0;
    m_cancelAt = -1;
}

void ScriptedUserInterface::noteThread() {
    m_callThreads.append(QThread::currentThread());
}

TModalResult ScriptedUserInterface::showMessage(MessageRequest& request) {
    noteThread();
    Shown shown{request, mrNone};
    if (m_answers.isEmpty()) {
        ++m_unexpected;
        shown.answer = request.defaultResult != mrNone ? request.defaultResult
                                                       : firstButtonResult(request.buttons);
    } else {
        const Answer answer = m_answers.dequeue();
        shown.answer = answer.result;
        if (!request.checkBoxText.isEmpty())
            request.checkBoxChecked = answer.checkBoxChecked;
    }
    m_shown.append(shown);
    return shown.answer;
}

std::unique_ptr<ProgressReporter> ScriptedUserInterface::beginProgress(const QString& caption,
                                                                       int maximum, bool) {
    noteThread();
    m_progress.append(Progress{caption, maximum, 0, {}, false, {}});
    return std::make_unique<ScriptedProgress>(*this, int(m_progress.size()) - 1);
}

QStringList ScriptedUserInterface::askForFiles(const FileRequest& request) {
    noteThread();
    m_fileRequests.append(request);
    if (m_fileAnswers.isEmpty()) {
        ++m_unexpected;
        return {};
    }
    const auto [paths, chosenFilter] = m_fileAnswers.dequeue();
    request.chosenFilter = chosenFilter;
    return paths;
}

void ScriptedUserInterface::beep() {
    noteThread();
    ++m_beeps;
}

bool ScriptedUserInterface::askForLogin(LoginRequest& request) {
    noteThread();
    m_loginRequests.append(request);
    if (m_loginAnswers.isEmpty()) {
        ++m_unexpected;
        return false;
    }
    const LoginRequest answer = m_loginAnswers.dequeue();
    request.userName = answer.userName;
    request.password = answer.password;
    return true;
}

bool ScriptedUserInterface::askForText(TextRequest& request) {
    noteThread();
    m_textRequests.append(request);
    if (m_textAnswers.isEmpty()) {
        ++m_unexpected;
        return false;
    }
    const std::optional<QString> answer = m_textAnswers.dequeue();
    if (!answer)
        return false;
    request.text = *answer;
    return true;
}

TModalResult ScriptedUserInterface::execDialog(QWidget& dialog) {
    noteThread();
    ++m_dialogsRun;
    if (m_dialogAnswers.isEmpty()) {
        ++m_unexpected;
        return mrCancel;
    }
    return m_dialogAnswers.dequeue()(dialog);
}

} // namespace vxtest
