#pragma once

#include <QAction>

// The standard edit actions: they work on whatever widget has the focus. An
// edit box (line edit, text edit, editable combo box) answers for itself, an
// item view's in-place editor by the editor's rules and its view's
// controller, any other widget through its controller (FindController).
// They run queued, after the menu or key that triggered them has closed.
class TtaoAction : public QAction {
    Q_OBJECT
public:
    explicit TtaoAction(QObject* Parent = nullptr);

    int HelpContext() const { return m_helpContext; }
    // The widget the action works on: the focused one; null for none.
    virtual QWidget* GetTargetControl() const;
    // Sets the enabled state for the current target.
    void Update();

protected:
    void init(const QString& Caption, const QKeySequence& ShortCut, int HelpContext,
              const QString& Hint);
    virtual bool UpdateTarget(QWidget& Target) const = 0;
    virtual void ExecuteTarget(QWidget& Target) = 0;

private:
    int m_helpContext = 0;
};

class TtaoCut : public TtaoAction {
    Q_OBJECT
public:
    explicit TtaoCut(QObject* Parent = nullptr);

protected:
    bool UpdateTarget(QWidget& Target) const override;
    void ExecuteTarget(QWidget& Target) override;
};

class TtaoCopy : public TtaoAction {
    Q_OBJECT
public:
    explicit TtaoCopy(QObject* Parent = nullptr);

protected:
    bool UpdateTarget(QWidget& Target) const override;
    void ExecuteTarget(QWidget& Target) override;
};

class TtaoPaste : public TtaoAction {
    Q_OBJECT
public:
    explicit TtaoPaste(QObject* Parent = nullptr);

protected:
    bool UpdateTarget(QWidget& Target) const override;
    void ExecuteTarget(QWidget& Target) override;
};

// An edit box has no paste special: on one the action does nothing.
class TtaoPasteSpecial : public TtaoAction {
    Q_OBJECT
public:
    explicit TtaoPasteSpecial(QObject* Parent = nullptr);

protected:
    bool UpdateTarget(QWidget& Target) const override;
    void ExecuteTarget(QWidget& Target) override;
};

// No widget of the program keeps paste errors: always disabled.
class TtaoShowPasteErrors : public TtaoAction {
    Q_OBJECT
public:
    explicit TtaoShowPasteErrors(QObject* Parent = nullptr);

protected:
    bool UpdateTarget(QWidget&) const override { return false; }
    void ExecuteTarget(QWidget&) override {}
};
