#pragma once

class MacroEngine;
class TInfoForm;

// Connects the engine's monitor to the window that the developer menu's
// "Makromonitor" opens: every line the engine writes is appended to its memo
// while the window exists (closing it only hides it, so lines keep coming);
// once the window is gone the lines go nowhere.
void ConnectMacroMonitor(MacroEngine& Engine, TInfoForm& Monitor);
