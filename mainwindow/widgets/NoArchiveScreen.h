#pragma once

#include <QWidget>

class ActionRegistry;

// The screen under the main panel while no archive is open (NoArchiveScreen):
// "logo.bmp" of the program folder when present, "Es ist kein Dokumentarchiv
// geöffnet" and three links: "Dokumentarchiv öffnen" (ActFileDbOpen), "Neues
// Archiv erstellen" (ActFileDBNew) and "Online-Hilfe" (the help topic of
// ActFileDbOpen).
class NoArchiveScreen : public QWidget {
    Q_OBJECT
public:
    // Made in Client at the height of the main panel, which stays above it.
    NoArchiveScreen(QWidget& Client, QWidget& PanelMain, ActionRegistry& Actions);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void linkClicked(int Tag);

    ActionRegistry& m_actions;
};
