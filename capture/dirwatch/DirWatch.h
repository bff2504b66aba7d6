#pragma once

// Folder watching of the program, one for the whole program. Dialogs that
// change the archives' files stop it around their work and start it again
// when it ran before.
//
// Watching itself (the monitors of the watched folders and the list of files
// to ignore) is not built yet: starting and stopping keep the state only.

// Whether folder watching runs: set by DirWatchStart, cleared by DirWatchStop.
bool DirWatchRunning();
// Starts folder watching once; does nothing while it runs.
void DirWatchStart();
// Stops folder watching; does nothing when it does not run.
void DirWatchStop();
