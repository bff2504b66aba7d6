#pragma once

// A controller's part in opening and closing the archive. The archive session
// calls its participants in the order they were added (the window adds them
// as it makes the controllers), so the order of the steps is written down in
// one place. Participants may throw where the session's caller reports the
// error (opening); closing logs what they raise and goes on.
class SessionParticipant {
public:
    virtual ~SessionParticipant() = default;

    // A new archive is about to open (an open one has closed already).
    virtual void ArchiveAboutToOpen() {}
    // The archive is connected; its document query is not checked yet.
    virtual void ArchiveConnected() {}
    // Opening failed, was cancelled or left no document query: no archive
    // is open now.
    virtual void ArchiveNotOpened() {}
    // The archive is open with its document query, the query's controls
    // still off: what follows the archive's fields is built (grid columns,
    // navigator, search layout).
    virtual void ArchiveOpened() {}
    // The controls are on again: the first search and what shows the archive.
    virtual void ArchiveShown() {}

    // Whether the archive may close now; the first participant that answers
    // false keeps it open (and has told the user why).
    virtual bool ArchiveMayClose() { return true; }
    // The archive is about to close: what belongs to it is stored.
    virtual void ArchiveClosing() {}
    // The archive has closed.
    virtual void ArchiveClosed() {}

    // The layouts follow the current field definitions (after the field
    // editor, or a converted archive).
    virtual void UpdateLayouts() {}

    // The type database was switched (NameChanged: another file than before).
    virtual void TypeDatabaseSwitched(bool NameChanged) { (void)NameChanged; }
};
