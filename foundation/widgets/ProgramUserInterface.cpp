/*
 * Shows the progress of long operations in a TFormProgressBar. beginProgress returns a reporter
 * that opens the window when constructed and closes and deletes it when destroyed, so the lifetime
 * of the caller's pointer decides how long it stays. In between, the reporter passes values and
 * texts on to the window and reads its Cancelled flag.
 */
#include "foundation/widgets/ProgramUserInterface.h"

#include "foundation/widgets/FormProgressBar.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>

namespace {

class FormProgressReporter : public ProgressReporter {
public:
    FormProgressReporter(const QString& caption, int maximum, bool canCancel)
        : m_form(new TFormProgressBar(QApplication::activeWindow()))
        , m_canCancel(canCancel) {
        m_form->Start(caption, QString(), QString(), maximum, canCancel);
    }
    ~FormProgressReporter() override {
        if (!m_form)
            return; // freed with its parent window
        m_form->close();
        delete m_form.data();
    }
    void setMaximum(int maximum) override {
        if (m_form)
            bar()->setMaximum(maximum);
    }
    void setValue(int value) override {
        if (!m_form)
            return;
        // Clamped to the bar's range: with a maximum of 50, a value of 60 shows as 50 and -3 as 0.
        bar()->setValue(qBound(0, value, bar()->maximum()));
        // As the form's own steps: events only while the cancel button is offered.
        if (m_canCancel)
            QCoreApplication::processEvents();
    }
    void setText(const QString& text) override {
        if (m_form)
            m_form->SetTopText(text);
    }
    void setDetail(const QString& fileName) override {
        if (m_form)
            m_form->SetFileNameText(fileName);
    }
    // A window that is already gone counts as not cancelled.
    bool cancelled() const override { return m_form && m_form->Cancelled; }

private:
    // Callers must have checked m_form first.
    QProgressBar* bar() const {
        return m_form->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    }
    // Turns null when the parent window deletes the form first. Events run in setValue can lead to
    // that, so later calls test it again.
    QPointer<TFormProgressBar> m_form;
    bool m_canCancel;
};

} // namespace

std::unique_ptr<ProgressReporter> ProgramUserInterface::beginProgress(const QString& caption,
                                                                      int maximum, bool canCancel) {
    return std::make_unique<FormProgressReporter>(caption, maximum, canCancel);
}
